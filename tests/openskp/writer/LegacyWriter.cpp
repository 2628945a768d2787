// The older format's archive and object bodies.
#include "writer/LegacyWriter.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace skpwriter::legacy {
namespace {

// A scene's camera ends in 33 bytes whatever the version; a camera object elsewhere in 10 before version 6.
constexpr size_t kSceneCameraTail = 33;

// Size of the zero-filled block after a definition's header: 13 bytes up to version 3, 19 in
// version 4, 20 for 5 to 16, and 22 from 17 on. No length is written with it, so a wrong size
// would shift everything behind it.
size_t DefinitionFlagBlock(int32_t version) {
  return version <= 3 ? 13 : version == 4 ? 19 : version <= 16 ? 20 : 22;
}

}  // namespace

ArchiveWriter::ArchiveWriter(int32_t version, uint64_t slot_base) : version_(version), next_slot_(slot_base) {}

// Starts an object and returns its slot. Classes and objects are numbered from one counter: with
// base 17, the first CMaterial writes 0xFFFF, the schema and the name, and takes 17 for the class
// and 18 for the object. The second writes just 0x8011, which is 0x8000 | 17, and takes 19. The
// slot is taken before the body is written, so objects nested in it get higher numbers. `schema`
// counts just the first time a class appears.
uint64_t ArchiveWriter::Begin(std::string_view class_name, uint16_t schema) {
  if (const auto known = classes_.find(class_name); known != classes_.end()) {
    if (known->second <= 0x7FFF) {
      U16(static_cast<uint16_t>(0x8000 | known->second));
    } else {
      // The long form for large class numbers. The top bit tells it from an object reference,
      // which Ref writes behind the same 0x7FFF word.
      U16(0x7FFF);
      U32(static_cast<uint32_t>(known->second) | 0x8000'0000);
    }
  } else {
    U16(0xFFFF);
    U16(schema);
    U16(static_cast<uint16_t>(class_name.size()));
    out_.insert(out_.end(), class_name.begin(), class_name.end());
    classes_.emplace(std::string(class_name), next_slot_++);
  }
  return next_slot_++;
}

void ArchiveWriter::Null() {
  U16(0);
}

// Refers to an object already written. The short form leaves out 0, which is what Null writes, and
// 0x7FFF, which announces the long form; slot 32767 therefore becomes 0x7FFF followed by a 32-bit
// 32767.
void ArchiveWriter::Ref(uint64_t slot) {
  if (slot >= 1 && slot <= 0x7FFE) {
    U16(static_cast<uint16_t>(slot));
  } else {
    U16(0x7FFF);
    U32(static_cast<uint32_t>(slot));
  }
}

void ArchiveWriter::U8(uint8_t value) {
  out_.push_back(value);
}

void ArchiveWriter::U16(uint16_t value) {
  out_.push_back(static_cast<uint8_t>(value));
  out_.push_back(static_cast<uint8_t>(value >> 8));
}

void ArchiveWriter::U32(uint32_t value) {
  Raw(Le32(value));
}

void ArchiveWriter::F64(double value) {
  Raw(skpwriter::F64(value));
}

void ArchiveWriter::Reals(std::initializer_list<double> values) {
  for (const double value : values) F64(value);
}

void ArchiveWriter::Point(const Point3& p) {
  Reals({p[0], p[1], p[2]});
}

void ArchiveWriter::Zeros(size_t count) {
  out_.resize(out_.size() + count, 0);
}

void ArchiveWriter::Raw(const Bytes& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// Writes a marker, the length and one 16-bit unit per input byte. "Brick" gives FF FE FF 05 and
// then ten bytes. Lengths from 255 on need the byte 0xFF and a 16-bit length, as 0xFF itself is
// the sign for that form.
void ArchiveWriter::String(std::string_view text) {
  Raw({0xFF, 0xFE, 0xFF});
  if (text.size() < 0xFF) {
    U8(static_cast<uint8_t>(text.size()));
  } else {
    U8(0xFF);
    U16(static_cast<uint16_t>(text.size()));
  }
  // The input is not decoded as UTF-8. The cast to uint8_t keeps a byte above 0x7F from being
  // sign-extended into the upper half of the unit.
  for (const char c : text) U16(static_cast<uint8_t>(c));
}

// Reserves a count that is not known yet and returns its offset. An offset stays valid while the
// buffer grows, where a pointer or iterator could be left dangling; SetCount later overwrites the
// four bytes.
size_t ArchiveWriter::CountPlace() {
  U32(0);
  return out_.size() - 4;
}

void ArchiveWriter::SetCount(size_t place, uint32_t count) {
  const Bytes bytes = Le32(count);
  std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<ptrdiff_t>(place));
}

// Writes an entity's attributes, or a null when it has none, and from version 17 on its persistent
// id. Bodies call this where the layout has an entity header, some of them from version 4 only.
void ArchiveWriter::EntityHeader(uint64_t persistent_id, const std::map<std::string, Dictionary>& dictionaries) {
  if (dictionaries.empty()) {
    Null();
  } else {
    Begin("CAttributeContainer");
    EntityHeader();
    for (const auto& [name, entries] : dictionaries) {
      Begin("CAttributeNamed");
      EntityHeader();
      Zeros(4);
      String(name);
      for (const auto& [key, value] : entries) {
        String(key);
        U8(4);
        U32(static_cast<uint32_t>(value));
      }
      // No count goes with the entries or the dictionaries: an empty key closes the entries, and
      // the zero word after the loop closes the list. A real key must therefore not be empty.
      String("");
      if (version_ >= 7) Zeros(4);
    }
    U16(0);
  }
  if (version_ < 17) return;
  // The id is packed as a mask of its non-zero bytes followed by those bytes, lowest first.
  // 0x010002 gives mask 5 and then 02 01; an id of 0 is the single mask byte 0.
  uint8_t mask = 0;
  Bytes bytes;
  for (int i = 0; i < 8; ++i) {
    const auto byte = static_cast<uint8_t>(persistent_id >> (8 * i));
    if (byte == 0) continue;
    mask |= static_cast<uint8_t>(1 << i);
    bytes.push_back(byte);
  }
  U8(mask);
  Raw(bytes);
}

// Before version 4 the material and the hidden flag are not written here, just five zero bytes;
// Quad puts the material in front of this block for those versions. Layer 0 stands for no layer
// and becomes a null.
void ArchiveWriter::DrawingElement(uint16_t material, bool hidden, uint64_t layer) {
  if (version_ < 4) {
    Zeros(5);
  } else {
    Raw({static_cast<uint8_t>(material), static_cast<uint8_t>(material >> 8), static_cast<uint8_t>(hidden ? 1 : 0), 1,
         1, 0, 0});
    if (version_ >= 5) U8(0);
  }
  if (layer == 0) {
    Null();
  } else {
    Ref(layer);
  }
}

void ArchiveWriter::Font() {
  Begin("CSkFont");
  Null();
  if (version_ >= 17) U8(0);
  String("Arial");
  Zeros(15);
}

// `tail` is the number of closing zero bytes, which depends on where the camera stands, so the
// caller has to supply it.
void ArchiveWriter::CameraObject(const Point3& eye, const Point3& target, double field_of_view, size_t tail) {
  Begin("CCamera", 5);
  Point(eye);
  Point(target);
  Point({0, 0, 1});
  Reals({0, 0});
  U8(1);
  F64(field_of_view);
  F64(0);
  Zeros(32);
  U16(0);
  String("");
  Zeros(tail);
}

// Returns the slot that faces use to name the material. The fourth colour value is written only
// without a texture; the transparency follows as a number of its own in both cases.
uint64_t ModelWriter::Material(std::string_view name, std::array<uint8_t, 4> rgba, double transparency,
                               const std::optional<Texture>& texture) {
  const uint64_t slot = w_.Begin("CMaterial");
  if (w_.version() >= 4) w_.EntityHeader();
  w_.String(name);
  if (!texture) {
    w_.U16(0);
    w_.Raw({rgba[0], rgba[1], rgba[2], rgba[3]});
    w_.String("");
    w_.Zeros(8);
  } else {
    // Up to version 5 the announcing word stands whole and the image has neither an entity header
    // nor a CDib object. The image's size and bytes follow alike in both forms.
    if (w_.version() > 5) {
      // The image's entity header begins at the second byte of the word that announces the texture.
      w_.U8(1);
      w_.EntityHeader();
      w_.Begin("CDib", 3);
    } else {
      w_.U16(1);
    }
    w_.U32(0);
    w_.U32(static_cast<uint32_t>(texture->image.size()));
    w_.Raw(texture->image);
    w_.Reals({texture->width, texture->height});
    w_.String(texture->file_name);
    w_.Raw({0, 0, 0, 0, 0, rgba[0], rgba[1], rgba[2], 0});
    w_.String("");
    w_.Zeros(8);
  }
  w_.F64(transparency);
  w_.U8(1);
  return slot;
}

uint64_t ModelWriter::Layer(std::string_view name, std::array<uint8_t, 3> rgb, bool hidden) {
  const uint64_t slot = w_.Begin("CLayer");
  if (w_.version() >= 4) w_.EntityHeader();
  w_.String(name);
  w_.U8(hidden ? 1 : 0);
  w_.String("");
  w_.U16(0);
  w_.Raw({rgb[0], rgb[1], rgb[2], 0});
  w_.String("");
  w_.Zeros(w_.version() < 4 ? 17 : 21);
  return slot;
}

// Writes a face with one loop of four edges, each object nested where it is first needed. The
// corners must go round the face in order, as their direction decides the normal.
uint64_t ModelWriter::Quad(const std::array<Point3, 4>& c, uint64_t material, uint64_t layer,
                           const std::optional<std::array<double, 9>>& texture_matrix) {
  const int32_t version = w_.version();
  const uint64_t face = w_.Begin("CFace");
  // Up to version 3 a reference to the material takes the place of the entity header, and a
  // texture matrix given along with it is not written.
  if (version <= 3 && material != 0) {
    w_.Ref(material);
  } else if (texture_matrix) {
    w_.Begin("CAttributeContainer");
    w_.EntityHeader();
    w_.Begin("CFaceTextureCoords");
    w_.EntityHeader();
    w_.U32(0);
    for (const double value : *texture_matrix) w_.F64(value);
    w_.Zeros(15 * 8);
    w_.U32(0);
    w_.U32(0);
    w_.U32(2);
    w_.U32(0);
    w_.U16(0);
    if (version >= 17) w_.U8(0);
  } else {
    w_.EntityHeader();
  }
  w_.DrawingElement(static_cast<uint16_t>(material), false, layer);
  // The normal is the cross product of the two sides meeting at corner 0. Corners 0, 1 and 3 must
  // not lie in one line, or the length is 0 and the division gives no usable normal. For the
  // house's roof the sides (200, 0, 0) and (0, 120, 0) give (0, 0, 24000), scaled to (0, 0, 1).
  const Point3 a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Point3 b{c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
  Point3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::hypot(n[0], n[1], n[2]);
  for (double& value : n) value /= length;
  w_.Point(n);
  // The plane's constant, chosen so that normal · point + constant is 0 on the face: -100 for the
  // roof at z = 100.
  w_.F64(-(n[0] * c[0][0] + n[1] * c[0][1] + n[2] * c[0][2]));
  w_.U32(1);
  const uint64_t loop = w_.Begin("CLoop");
  if (version >= 4) w_.EntityHeader();
  w_.Zeros(2);
  std::array<uint64_t, 4> vertices{};
  for (size_t i = 0; i < 4; ++i) {
    w_.Begin("CEdgeUse");
    if (version >= 4) w_.EntityHeader();
    w_.Begin("CEdge");
    w_.EntityHeader();
    w_.DrawingElement(0, false, 0);
    // A corner belongs to two edges but is written in full once; 0 in `vertices` means not yet
    // written. Edge 0 writes corners 0 and 1, edge 1 refers to 1 and writes 2, edge 2 refers to 2
    // and writes 3, and edge 3 refers to 3 and 0.
    for (const size_t corner : {i, (i + 1) % 4}) {
      if (vertices[corner] != 0) {
        w_.Ref(vertices[corner]);
        continue;
      }
      vertices[corner] = w_.Begin("CVertex");
      if (version >= 4) w_.EntityHeader();
      w_.Point(c[corner]);
    }
    w_.Null();  // no curve
    // The edges run the same way as the loop, so the byte that Patch sets for a reversed edge is
    // 0.
    w_.U8(0);
    w_.Ref(loop);
  }
  w_.U16(0);
  w_.U16(0);
  return face;
}

// Writes a grid of square faces at z = 0 that share edges and vertices, and returns the number of
// faces for the enclosing count. A 2 by 2 patch has 9 vertices, 6 edges along the rows and 6 up
// the columns, with a slot kept for each. The vectors keep their size, so references to their
// elements stay valid throughout.
uint32_t ModelWriter::Patch(uint32_t rows, uint32_t columns, double cell,
                            const std::function<uint64_t(uint32_t row, uint32_t column)>& material, uint64_t layer) {
  const int32_t version = w_.version();
  const uint32_t points = columns + 1;
  std::vector<uint64_t> vertices(size_t{rows + 1} * points), across(size_t{rows + 1} * columns),
      up(size_t{rows} * points);
  const auto vertex = [&](uint32_t row, uint32_t column) {
    uint64_t& slot = vertices[size_t{row} * points + column];
    if (slot != 0) {
      w_.Ref(slot);
      return;
    }
    slot = w_.Begin("CVertex");
    if (version >= 4) w_.EntityHeader();
    w_.Point({column * cell, row * cell, 0});
  };
  // An edge from (row, column) one step along the row (`along_row`) or up the columns.
  const auto edge = [&](uint64_t& slot, uint32_t row, uint32_t column, bool along_row) {
    if (slot != 0) {
      w_.Ref(slot);
      return;
    }
    // The slot is stored as soon as the edge begins, and its ends are written inside its body. An
    // edge is stored running towards higher x or y, whichever face writes it first.
    slot = w_.Begin("CEdge");
    w_.EntityHeader();
    w_.DrawingElement(0, false, 0);
    vertex(row, column);
    vertex(along_row ? row : row + 1, along_row ? column + 1 : column);
    w_.Null();  // no curve
  };
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      w_.Begin("CFace");
      w_.EntityHeader();
      w_.DrawingElement(static_cast<uint16_t>(material(r, c)), false, layer);
      // The whole patch lies in one plane, so its normal and plane constant are fixed.
      w_.Point({0, 0, 1});
      w_.F64(0);
      w_.U32(1);
      const uint64_t loop = w_.Begin("CLoop");
      if (version >= 4) w_.EntityHeader();
      w_.Zeros(2);
      struct Use {
        uint64_t& slot;
        uint32_t row, column;
        bool along_row, reversed;
      };
      // Goes round the face anticlockwise: bottom, right, top, left. The last two are walked
      // against their stored direction and so are marked reversed. The right edge of one face is
      // the left edge of the next, which finds the slot filled, refers to it and walks it the
      // other way.
      for (const Use& use : {Use{across[size_t{r} * columns + c], r, c, true, false},
                             Use{up[size_t{r} * points + c + 1], r, c + 1, false, false},
                             Use{across[size_t{r + 1} * columns + c], r + 1, c, true, true},
                             Use{up[size_t{r} * points + c], r, c, false, true}}) {
        w_.Begin("CEdgeUse");
        if (version >= 4) w_.EntityHeader();
        edge(use.slot, use.row, use.column, use.along_row);
        w_.U8(use.reversed ? 1 : 0);
        w_.Ref(loop);
      }
      w_.U16(0);
      w_.U16(0);
    }
  }
  return rows * columns;
}

// Writes a placeholder picture: 129 zero bytes up to version 3, otherwise a camera, and from
// version 6 on an image with a size of 0.
void ModelWriter::Thumbnail() {
  w_.Begin("CThumbnail");
  w_.EntityHeader();
  if (w_.version() <= 3) {
    w_.Zeros(129);
    return;
  }
  w_.CameraObject({0, -10, 0}, {0, 0, 0}, 35, w_.version() < 6 ? 10 : 33);
  if (w_.version() >= 6) {
    w_.Begin("CDib", 3);
    w_.U32(0);
    w_.U32(0);
  }
}

// `contents` writes the entities straight into the archive and gets the definition's own slot. It
// must return the number of entities it wrote, as nothing here checks it.
uint64_t ModelWriter::Definition(std::string_view name, uint8_t guid_seed,
                                 const std::function<uint32_t(uint64_t)>& contents) {
  const int32_t version = w_.version();
  const uint64_t slot = w_.Begin("CComponentDefinition");
  w_.EntityHeader();
  w_.Zeros(DefinitionFlagBlock(version));
  w_.U32(0);  // no layers
  w_.U16(0);
  size_t place = 0;
  if (version >= 20) {
    // An empty string, a byte, then the count.
    w_.Raw({0xFF, 0xFE, 0xFF, 0x00, 0x00});
    place = w_.CountPlace();
  } else {
    w_.U32(0);
    place = w_.CountPlace();
  }
  // The count's place is already reserved when `contents` runs, so the entities land directly
  // behind it and the number is filled in afterwards.
  w_.SetCount(place, contents(slot));
  w_.U32(0);  // no relationships
  w_.U16(0);
  // Sixteen rising bytes from the seed, wrapping past 0xFF to 0.
  for (uint8_t i = 0; i < 16; ++i) w_.U8(static_cast<uint8_t>(guid_seed + i));
  w_.String(name);
  w_.String("");
  w_.String("");
  w_.U32(0);
  w_.Raw({1, 0, 0, 0});
  Thumbnail();
  return slot;
}

// `definition` must be the slot of a definition already written. The nine numbers are an identity
// matrix, so an instance is moved but not turned or scaled.
uint64_t ModelWriter::Instance(bool group, std::string_view name, uint64_t definition, const Point3& translation,
                               uint64_t layer, const std::map<std::string, Dictionary>& dictionaries) {
  const uint64_t slot = w_.Begin(group ? "CGroup" : "CComponentInstance");
  w_.EntityHeader(0, dictionaries);
  w_.DrawingElement(0, false, layer);
  w_.Ref(definition);
  w_.Reals({1, 0, 0, 0, 1, 0, 0, 0, 1});
  w_.Point(translation);
  w_.F64(1);
  // Before version 5 there is no name, and `name` is dropped.
  if (w_.version() >= 5) {
    w_.String(name);
    if (w_.version() >= 14) w_.Zeros(16);
  }
  return slot;
}

// The anchor is the point the leader refers to and `position` is the text's own point; both are in
// model coordinates.
uint64_t ModelWriter::Text(std::string_view label, const Point3& anchor, const Point3& position, uint32_t kind) {
  const uint64_t slot = w_.Begin("CText");
  w_.EntityHeader();
  w_.DrawingElement(0, false, 0);
  w_.Font();
  // The leader: no screen offset, an anchor point (word 0, then 4), the text's point, then the delimiter.
  w_.U32(0);
  w_.U32(4);
  w_.Point(anchor);
  w_.Point(position);
  w_.Zeros(24);
  w_.U32(kind);
  w_.Raw({1, 0, 0, 0, 0, 0});
  w_.U32(3);  // style
  w_.U8(1);   // leader shown
  w_.String(label);
  w_.Zeros(5);
  return slot;
}

uint64_t ModelWriter::Dimension(const Point3& start, const Point3& end, const Point3& a, const Point3& b, uint32_t mode,
                                double distance) {
  const int32_t version = w_.version();
  const uint64_t slot = w_.Begin("CDimensionLinear");
  w_.EntityHeader();
  w_.DrawingElement(0, false, 0);
  w_.String("");
  if (version >= 6) {
    w_.Font();
    w_.Zeros(5);
  }
  // Both ends are written as free points with null links, so the dimension does not follow the
  // geometry it measures.
  for (const Point3& point : {start, end}) {
    w_.U32(1);
    w_.U32(0);
    w_.Point(point);
    w_.Null();  // attached to nothing
    w_.Null();  // an empty connection record
    w_.U32(0);
    w_.U32(0);
  }
  w_.Point(a);
  w_.Point(b);
  w_.U32(mode);
  w_.F64(distance);
  // The closing block differs by version as the font does: 8 zero bytes before version 6, 12 from
  // then on.
  w_.Zeros(version < 6 ? 8 : 12);
  return slot;
}

// Laid out like an instance up to the translation, but it ends with 16 bytes of its own, made from
// `guid_seed` as in Definition.
uint64_t ModelWriter::Image(uint64_t definition, const Point3& translation, uint8_t guid_seed) {
  const uint64_t slot = w_.Begin("CImage");
  w_.EntityHeader();
  w_.DrawingElement(0, false, 0);
  w_.Ref(definition);
  w_.Reals({1, 0, 0, 0, 1, 0, 0, 0, 1});
  w_.Point(translation);
  w_.F64(0);
  w_.String("");
  for (uint8_t i = 0; i < 16; ++i) w_.U8(static_cast<uint8_t>(guid_seed + i));
  return slot;
}

// `schema` selects the layout of a page separately from the archive's version. Begin stores it
// with the first CViewPage only, so an archive should keep to one schema for its pages.
void WriteScenes(ArchiveWriter& w, const std::vector<Scene>& scenes, uint16_t schema, bool scanner_form) {
  w.U32(static_cast<uint32_t>(scenes.size()));
  for (const Scene& scene : scenes) {
    w.Begin("CViewPage", schema);
    w.U16(0);
    if (schema >= 13) w.U8(0);
    w.String(scene.name);
    w.String("");
    const bool hides = !scene.hidden_layers.empty();
    // The flags announce what follows: 0x20 goes with the hidden layers and comes from the same
    // `hides` that decides whether they are written. Schema 15 with a hidden layer and no scanner
    // form gives 0x21.
    w.U32((scanner_form ? 0x0C00 : 0) | (hides ? 0x20 : 0) | (schema >= 15 ? 0x01 : 0));
    w.CameraObject(scene.eye, scene.target, scene.field_of_view, kSceneCameraTail);
    if (schema < 15) {
      w.Null();  // no thumbnail
      // This form lists the layers without a count in front, puts a 1 behind them, and skips the
      // closing zeros that the other form has.
      if (scanner_form) {
        for (const uint64_t layer : scene.hidden_layers) w.Ref(layer);
        if (hides) w.U32(1);
        continue;
      }
      if (schema == 13 || schema == 14) w.U8(0);
    }
    if (hides) {
      w.U32(static_cast<uint32_t>(scene.hidden_layers.size()));
      for (const uint64_t layer : scene.hidden_layers) w.Ref(layer);
    }
    if (schema < 15) {
      w.Zeros(22);
      w.U32(0);
    } else {
      w.Zeros(21);
    }
  }
  w.Null();
}

// Writes the sections in a fixed order, running each callback as its section begins, so a callback
// can use slots stored by earlier ones. `slot_base` is not written itself but shows in the
// references, which are numbered from it. A missing callback for materials, definitions or roots
// gives a count of 0; the one for layers is required, as calling an empty function throws.
Bytes LegacyFile(int32_t version, uint64_t slot_base, const Document& document) {
  ArchiveWriter w(version, slot_base);
  ModelWriter model(w);
  const size_t materials_place = w.CountPlace();
  const std::vector<uint64_t> materials = document.materials ? document.materials(model) : std::vector<uint64_t>{};
  w.SetCount(materials_place, static_cast<uint32_t>(materials.size()));
  w.U32(0);
  if (version >= 17) w.U8(0);
  // Before version 4 the layers have no count, and the 0 is never used as a place.
  const size_t layers_place = version >= 4 ? w.CountPlace() : 0;
  const std::vector<uint64_t> layers = document.layers(model);
  if (version >= 4) w.SetCount(layers_place, static_cast<uint32_t>(layers.size()));
  // One layer is referred to right after the list. at() throws when the index is outside it, so
  // the document needs at least one layer.
  w.Ref(layers.at(document.anchor_layer));
  const size_t definitions_place = w.CountPlace();
  w.SetCount(definitions_place, document.definitions ? document.definitions(model) : 0);
  const size_t roots_place = w.CountPlace();
  w.SetCount(roots_place, document.roots ? document.roots(model) : 0);
  if (document.scenes) document.scenes(w);
  return Concat({Header("{" + std::to_string(version) + ".0.1}"), w.out()});
}

}  // namespace skpwriter::legacy
