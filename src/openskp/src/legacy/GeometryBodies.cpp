// Bodies of the geometry, attribute, layer, material and image-data classes, and the dispatch by class name.
#include <stdexcept>
#include <string_view>
#include <utility>

#include "legacy/detail/EntityBodies.h"

namespace openskp {
namespace legacy {
namespace {

// Running out of data counts as the end too, so the list loops stop there. The tag is only peeked
// at, and callers consume it themselves.
bool AtZeroTag(const Archive& archive) {
  return archive.cursor.remaining() < 2 || read_u16(archive.data(), archive.cursor.pos) == 0;
}

// The parent reference that ties an edge use to the loop being read; a gap left by a text or dimension that
// consumed numbers unseen is recorded once.
void CheckEdgeUseParent(Archive& archive) {
  R& cursor = archive.cursor;
  const uint64_t start = cursor.pos;
  const uint16_t tag = cursor.u16();
  std::optional<uint64_t> parent;
  if (tag == kLongTag) {
    const uint32_t value = cursor.u32();
    if (value & kLongClassBit) throw std::runtime_error("edge-use parent is a new object");
    parent = value;
  } else if (tag & kClassBit) {
    throw std::runtime_error("edge-use parent is a new object");
  } else if (tag != 0) {
    parent = tag;
  }
  if (parent) {
    // Later numbers in the file are ahead of the table by slot_shift. With loop_slot 40 and no
    // shift, a stored 40 matches and a stored 43 leaves a gap of 3.
    const uint64_t expected = archive.slot_shift + archive.loop_slot;
    if (*parent == expected) return;
    // Unsigned: a parent below the expected slot wraps to a huge gap and fails the limit test
    // below.
    const uint64_t gap = *parent - expected;
    if (gap >= 1 && gap <= kMaxEdgeUseGap && archive.annotation_pending) {
      archive.reserve_slots_after_annotation(gap);
      return;
    }
  }
  // Puts the cursor back on the reference, so that the failure is located there and not behind it.
  cursor.pos = start;
  throw std::runtime_error("edge-use parent mismatch");
}

}  // namespace

// Before version 4 a vertex is only its point, without an entity header.
void Vertex(Archive& archive, V& record, uint64_t) {
  if (archive.version >= 4) archive.read_entity_header(&record);
  record.kind = "vertex";
  record.point = archive.read_point();
}

void Edge(Archive& archive, V& record, uint64_t) {
  record.attributes_ref = archive.read_entity_header(&record);
  record.kind = "edge";
  archive.read_drawing_element(record);
  // Only the slots of the two vertices are kept; register_legacy_edge looks the points up through
  // the slot table.
  record.start_vertex = archive.read_object("CVertex").slot;
  record.end_vertex = archive.read_object("CVertex").slot;
  // No class is named, since the curve may be a plain one or an arc. An empty class name leaves
  // the edge without a curve.
  ArchiveObject curve = archive.read_object();
  if (!curve.class_name.empty()) {
    record.curve = curve.slot;
    record.curve_object = std::move(curve.object);
  }
}

void Curve(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "curve";
  // These five bytes are read only to get past them, like the five that ArcCurve skips.
  archive.cursor.byte();
  archive.cursor.u32();
}

void ArcCurve(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "arccurve";
  archive.cursor.skip(5);
  const std::vector<double> values = archive.read_reals(14);
  // Entry i names the stored real that goes to arc[i]. The reals 9 and 10 move to the end: arc[9]
  // takes values[11], and arc[12] takes values[9].
  constexpr std::array<size_t, 14> kOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 9, 10};
  for (size_t i = 0; i < kOrder.size(); ++i) record.detail().arc[i] = values[kOrder[i]];
}

void EdgeUse(Archive& archive, V& record, uint64_t) {
  if (archive.version >= 4) archive.read_entity_header(&record);
  record.kind = "edgeuse";
  record.edge = archive.read_object("CEdge").slot;
  record.reversed = archive.cursor.byte() != 0;
  CheckEdgeUseParent(archive);
}

void Loop(Archive& archive, V& record, uint64_t slot) {
  // Reading a member can read further objects inline, another loop among them, so the enclosing
  // loop's slot is put back at the end.
  const uint64_t outer_loop = archive.loop_slot;
  // Has to be set before the first edge use, because CheckEdgeUseParent compares the stored parent
  // with it.
  archive.loop_slot = slot;
  archive.read_optional_header(record);
  archive.cursor.skip(2);
  record.kind = "loop";
  ListBuilder uses(archive);
  // The list has no count; a zero tag ends it, and the u16 after the loop consumes that tag.
  while (!AtZeroTag(archive)) {
    if (const ArchiveObject use = archive.read_object("CEdgeUse"); use.object) uses.add(use.object);
  }
  record.edge_uses = uses.keep();
  archive.cursor.u16();
  archive.loop_slot = outer_loop;
}

void Face(Archive& archive, V& record, uint64_t) {
  std::string_view container_class;
  record.attributes_ref = archive.read_entity_header(&record, &container_class);
  record.kind = "face";
  archive.read_drawing_element(record);
  // Before version 4 the drawing-element block yields no material, and the header's reference may
  // point to one instead. It is moved over and cleared, so that BuildFace doesn't search a
  // material for attributes.
  if (archive.version <= 3 && record.attributes_ref && container_class == "CMaterial") {
    record.material = static_cast<uint32_t>(*record.attributes_ref);
    record.attributes_ref.reset();
  }
  record.plane = archive.read_plane();
  const uint32_t loop_count = archive.cursor.u32();
  if (loop_count > kMaxLoopCount) throw std::runtime_error("implausible loop count");
  ListBuilder loops(archive);
  for (uint32_t i = 0; i < loop_count; ++i) {
    // Null loops are dropped, so record.loops can be shorter than loop_count.
    if (const ArchiveObject loop = archive.read_object("CLoop"); loop.object) loops.add(loop.object);
  }
  record.loops = loops.keep();
  record.back_material = archive.cursor.u16();
}

void FaceTextureCoords(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "ftc";
  archive.cursor.u32();
  // Two groups of twelve reals, of which the first nine are kept: 0 to 8 for the front and 12 to
  // 20 for the back.
  const std::vector<double> values = archive.read_reals(24);
  record.detail().front_uv.assign(values.begin(), values.begin() + 9);
  record.detail().back_uv.assign(values.begin() + 12, values.begin() + 21);
  for (int group = 0; group < 2; ++group) {
    // Widened before multiplying: a count of 0x08000000 times 32 would wrap to 0 in 32 bits and
    // pass the check below.
    const uint64_t run = uint64_t{archive.cursor.u32()} * 32;  // groups of four reals
    if (archive.cursor.remaining() < run) throw std::out_of_range("binary read exceeds buffer");
    archive.cursor.pos += run;
  }
  // Only bit 1 counts: a word of 2 or 3 gives 1, a word of 1 gives 0.
  record.detail().front_uv_flag = (archive.cursor.u32() >> 1) & 1;
  record.detail().back_uv_flag = (archive.cursor.u32() >> 1) & 1;
}

// Members stay in file order in one list, from which collect_attribute_dictionaries takes the
// "dict" records and BuildFace the "ftc" ones.
void AttributeContainer(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "attrs";
  while (!AtZeroTag(archive)) record.detail().entities.push_back(archive.read_object("CAttributeNamed"));
  archive.cursor.u16();
}

void AttributeNamed(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "dict";
  archive.cursor.skip(4);
  record.detail().name = read_string_record(archive.cursor);
  // An empty key ends the dictionary and has no type byte or value behind it. A repeated key
  // replaces the earlier value.
  while (true) {
    std::string key = read_string_record(archive.cursor);
    if (key.empty()) break;
    const uint8_t type = archive.cursor.byte();
    record.detail().dictionary[std::move(key)] = archive.read_attribute_value(type);
  }
  if (archive.version >= 7) archive.cursor.skip(4);
}

void Layer(Archive& archive, V& record, uint64_t slot) {
  record.attributes_ref = archive.read_optional_header(record);
  record.kind = "layer";
  record.detail().name = read_string_record(archive.cursor);
  // The number of bytes before the next string varies, so they are taken one at a time until a
  // string prefix shows up, eight at most. Only the first is kept.
  for (int collected = 0; collected < 8 && !archive.cursor.string_prefix_at(); ++collected) {
    const uint8_t flag = archive.cursor.byte();
    if (collected == 0) record.element_flag2 = flag;
  }
  skip_string_record(archive.cursor);
  const uint16_t word = archive.cursor.u16();
  // Only the low byte selects the texture: 0x0100 still means a plain colour. Material tests the
  // whole word instead.
  if ((word & 0xFF) != 0) {
    archive.read_texture_block(record);
    // Four bytes follow the texture block in a layer; a material has none there.
    archive.cursor.skip(4);
    return;
  }
  const std::vector<uint8_t> colour = read_bytes(archive.cursor, 4);
  record.detail().color.red = colour[0];
  record.detail().color.green = colour[1];
  record.detail().color.blue = colour[2];
  skip_string_record(archive.cursor);
  archive.cursor.skip(archive.version < 4 ? 17 : 21);
  // The zero run goes first, because skip_reference_pad judges the two words directly at the
  // cursor.
  archive.skip_zero_run();
  archive.skip_reference_pad(slot);
}

void Material(Archive& archive, V& record, uint64_t) {
  archive.read_optional_header(record);
  record.kind = "material";
  record.detail().name = read_string_record(archive.cursor);
  if (archive.cursor.u16() != 0) {
    archive.read_texture_block(record);
    return;
  }
  const std::vector<uint8_t> colour = read_bytes(archive.cursor, 4);
  // Unlike a layer, a material keeps the fourth colour byte as well.
  record.detail().color = {colour[0], colour[1], colour[2], colour[3]};
  skip_string_record(archive.cursor);
  archive.cursor.skip(8);
  record.detail().transparency = archive.cursor.f64();
  if (archive.cursor.byte() == 0) record.detail().transparency = 0.0;
}

// Has no entity header. The length is held against the size of the whole input before any bytes
// are copied.
void Dib(Archive& archive, V& record, uint64_t) {
  record.kind = "dib";
  archive.cursor.u32();
  const uint32_t length = archive.cursor.u32();
  if (length > archive.data().size()) throw std::runtime_error("implausible dib length");
  record.detail().image_bytes = read_bytes(archive.cursor, length);
}

void Relationship(Archive& archive, V& record, uint64_t) {
  archive.read_entity_header(&record);
  record.kind = "relationship";
  // Both references are read only to move past them. Passing false turns an inline object here
  // into an error.
  archive.read_reference(false);
  archive.read_reference(false);
}

}  // namespace legacy

// The record is added before its body runs, and a body may read nested objects that add more. Both
// the reference held here and the returned pointer therefore need a records container whose
// elements stay put as it grows.
const V* read_legacy_entity(Archive& archive, std::string_view class_name, uint64_t slot) {
  using Body = void (*)(Archive&, V&, uint64_t);
  // The most frequent classes first: the walk looks one up at every object.
  static constexpr std::pair<std::string_view, Body> kBodies[] = {
      {"CEdgeUse", legacy::EdgeUse},
      {"CEdge", legacy::Edge},
      {"CVertex", legacy::Vertex},
      {"CFace", legacy::Face},
      {"CLoop", legacy::Loop},
      {"CCurve", legacy::Curve},
      {"CArcCurve", legacy::ArcCurve},
      {"CFaceTextureCoords", legacy::FaceTextureCoords},
      {"CAttributeContainer", legacy::AttributeContainer},
      {"CAttributeNamed", legacy::AttributeNamed},
      {"CLayer", legacy::Layer},
      {"CMaterial", legacy::Material},
      {"CDib", legacy::Dib},
      {"CRelationship", legacy::Relationship},
      {"CText", legacy::Text},
      {"CDimensionLinear", legacy::DimensionLinear},
      {"CSkFont", legacy::Font},
      {"CSectionPlane", legacy::SectionPlane},
      {"CConstructionLine", legacy::ConstructionLine},
      {"CConstructionPoint", legacy::ConstructionPoint},
      {"CCamera", legacy::Camera},
      {"CThumbnail", legacy::Thumbnail},
      {"CImage", legacy::Image},
      {"CComponentDefinition", legacy::ComponentDefinition},
      {"CComponentInstance", legacy::ComponentInstance},
      {"CGroup", legacy::ComponentInstance},
  };
  for (const auto& [name, body] : kBodies) {
    // Whole names are compared, so CEdgeUse and CEdge can't be confused and the table's order
    // affects only speed.
    if (name == class_name) {
      V& record = archive.records.emplace_back();
      body(archive, record, slot);
      return &record;
    }
  }
  // Without a reader the body's length is unknown, so the walk can't step over it.
  throw std::runtime_error("no legacy reader for " + std::string(class_name));
}

}  // namespace openskp
