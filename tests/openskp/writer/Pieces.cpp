// The records that the writer's models share.
#include "writer/Pieces.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "foundation/image/PngEncode.h"

namespace skpwriter {
namespace {

// The unit normal of a flat quad whose corners turn counter-clockwise seen from its front.
Corner QuadNormal(const std::array<Corner, 4>& c) {
  // The cross product of the sides from corner 0 to corner 1 and from corner 0 to corner 3; corner
  // 2 is not read. For (0,0,0), (1,0,0), (1,1,0), (0,1,0) the sides are (1,0,0) and (0,1,0),
  // giving (0,0,1). Corners 0, 1 and 3 must not lie on one line, as the product's length is the
  // divisor below.
  const Corner a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Corner b{c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
  const Corner n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::hypot(n[0], n[1], n[2]);
  return {n[0] / length, n[1] / length, n[2] / length};
}

}  // namespace

// The values follow one another without a count, so the reader has to know how many to expect.
Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  for (const double value : values) {
    const Bytes bytes = F64(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

Bytes Placement(const std::array<double, 9>& l, double x, double y, double z) {
  return Doubles({l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], x, y, z, 1});
}

Bytes Placement(double x, double y, double z) {
  return Placement({1, 0, 0, 0, 1, 0, 0, 0, 1}, x, y, z);
}

Bytes Vertex(uint32_t id, const Corner& at) {
  return Container("C409", {EntityId(id), Record("C509", Point(at[0], at[1], at[2]))});
}

Bytes Edge(uint32_t id, uint32_t start, uint32_t end) {
  return Container("B80B", {EntityId(id), IdRecord("B90B", start), IdRecord("BA0B", end),
                            Container("D007", {IdRecord("D307", 0x06)})});
}

// Takes nine ids from `ids`: four vertices, four edges, then the face. Vertices and edges are
// written ahead of the face that names them.
Bytes Quad(Ids& ids, const std::array<Corner, 4>& corners, uint8_t material, std::optional<uint8_t> layer,
           std::optional<std::array<double, 9>> texture_matrix) {
  Bytes out;
  std::array<uint32_t, 4> vertices{}, edges{};
  for (size_t i = 0; i < 4; ++i) {
    vertices[i] = ids.Next();
    out = Concat({out, Vertex(vertices[i], corners[i])});
  }
  for (size_t i = 0; i < 4; ++i) {
    edges[i] = ids.Next();
    // Edge i runs from corner i to the next; the modulo closes the loop, edge 3 going from corner
    // 3 back to corner 0.
    out = Concat({out, Edge(edges[i], vertices[i], vertices[(i + 1) % 4])});
  }
  Bytes uses;
  // Every edge was made in the direction of the loop, so each use carries 0 in A20F, where Patch
  // writes 1 for an edge walked backwards.
  for (const uint32_t edge : edges)
    uses = Concat({uses, Record("A00F", Concat({IdRecord("A10F", edge), IdRecord("A20F", 0)}))});
  // This header goes into the face twice, directly and inside its D007 element. It is built once
  // so that both copies hold the same id and the same texture matrix.
  Bytes header = EntityId(ids.Next());
  if (texture_matrix) {
    Bytes values;
    for (const double value : *texture_matrix) values = Concat({values, F64(value)});
    const Bytes front = Record("1127", Record("1327", Record("1527", values)));
    header = Concat({header, Record("DD05", Record("B136", Record("B236", Record("1027", front))))});
  }
  Bytes element = Concat({IdRecord("D107", material), Record("DC05", header), IdRecord("D307", 0x06)});
  // Without a layer the record is left out altogether, while the material record above is written
  // even for 0.
  if (layer) element = Concat({element, IdRecord("D207", *layer)});
  const Corner normal = QuadNormal(corners);
  return Concat({out, Container("AC0D", {Record("DC05", header), Record("AD0D", Point(normal[0], normal[1], normal[2])),
                                         Container("AE0D", {Container("9411", {uses})}), Record("D007", element)})});
}

// Ids run over all vertices, then all edges along x, then all edges along y, then the faces. With
// 2 rows and 3 columns that is 12 vertices, 9 and 8 edges and 6 faces, 35 ids in all.
Bytes Patch(Ids& ids, uint32_t rows, uint32_t columns, double cell,
            const std::function<uint32_t(uint32_t row, uint32_t column)>& material, uint32_t layer) {
  Bytes out;
  // Appends in place, since joining with Concat at each step would copy everything written so far
  // again for every record of a large patch.
  const auto append = [&out](const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); };
  const uint32_t across_points = columns + 1, up_points = rows + 1;
  // Row-major tables of ids: `across` has `columns` entries per row of points, `up` has `columns +
  // 1` per row of faces. Widening to size_t first keeps the products from wrapping in 32 bits.
  std::vector<uint32_t> vertices(size_t{across_points} * up_points), across(size_t{columns} * up_points),
      up(size_t{across_points} * rows);
  for (uint32_t r = 0; r < up_points; ++r) {
    for (uint32_t c = 0; c < across_points; ++c) {
      const uint32_t id = vertices[size_t{r} * across_points + c] = ids.Next();
      append(Vertex(id, {c * cell, r * cell, 0}));
    }
  }
  const auto edge = [&](uint32_t start, uint32_t end) {
    const uint32_t id = ids.Next();
    append(Edge(id, start, end));
    return id;
  };
  for (uint32_t r = 0; r < up_points; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      across[size_t{r} * columns + c] =
          edge(vertices[size_t{r} * across_points + c], vertices[size_t{r} * across_points + c + 1]);
    }
  }
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < across_points; ++c) {
      up[size_t{r} * across_points + c] =
          edge(vertices[size_t{r} * across_points + c], vertices[size_t{r + 1} * across_points + c]);
    }
  }
  const auto use = [](uint32_t id, bool reversed) {
    return Record("A00F", Concat({IdRecord("A10F", id), IdRecord("A20F", reversed ? 1 : 0)}));
  };
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      // Bottom, right, top, left: counter-clockwise seen from above, which agrees with the normal
      // (0, 0, 1). Edges point towards growing x or y, so top and left are walked in reverse, and
      // an edge between two faces is used once each way. In a patch of 2 rows and 3 columns, face
      // (1, 2) takes across[5], up[7], across[8] and up[6].
      const Bytes uses =
          Concat({use(across[size_t{r} * columns + c], false), use(up[size_t{r} * across_points + c + 1], false),
                  use(across[size_t{r + 1} * columns + c], true), use(up[size_t{r} * across_points + c], true)});
      const Bytes header = EntityId(ids.Next());
      const Bytes element = Concat(
          {IdRecord("D107", material(r, c)), Record("DC05", header), IdRecord("D307", 0x06), IdRecord("D207", layer)});
      append(Container("AC0D", {Record("DC05", header), Record("AD0D", Point(0, 0, 1)),
                                Container("AE0D", {Container("9411", {uses})}), Record("D007", element)}));
    }
  }
  return out;
}

// Takes one id, for the instance itself. `definition` is written as given, so it may name a
// definition that comes later in the file.
Bytes Instance(Ids& ids, std::string_view name, uint32_t definition, const Bytes& placement,
               std::optional<uint32_t> material, std::optional<uint32_t> layer, const Bytes& dictionaries) {
  Bytes header = EntityId(ids.Next());
  // Empty dictionaries, a missing material and a missing layer each leave their record out instead
  // of writing an empty or zero one.
  if (!dictionaries.empty()) header = Concat({header, Record("DD05", dictionaries)});
  Bytes element = Record("DC05", header);
  if (material) element = Concat({element, IdRecord("D107", *material)});
  if (layer) element = Concat({element, IdRecord("D207", *layer)});
  return Container(
      "6419", {Record("6519", name), IdRecord("6719", definition), Record("6619", placement), Record("D007", element)});
}

Bytes AttributeDictionary(std::string_view name, std::string_view key, int32_t value) {
  // The cast keeps the bits of a negative value: -1 is stored as 0xFFFFFFFF.
  return Concat(
      {Record("B436", name),
       Container("B036", {Record("B636", key), Record("A438", Record("A738", Le32(static_cast<uint32_t>(value))))})});
}

Bytes Definition(uint32_t id, std::string_view name, uint8_t kind, const Bytes& contents) {
  return Container("7C15", {EntityId(id), Record("7E15", name), IdRecord("8315", kind), Container("F601", {contents})});
}

// The id comes from the caller and not from an Ids counter, so the caller has to keep that counter
// clear of it.
Bytes Layer(uint32_t id, std::string_view name, bool hidden) {
  return Container("8C3C", {IdRecord("DC05", id), Record("8D3C", name), IdRecord("8E3C", hidden ? 1 : 0)});
}

Bytes MaterialReference(uint32_t id, std::string_view name) {
  return Container("C832", {IdRecord("DC05", id), Record("CC32", name)});
}

// Returns sibling records with no record around them; the caller supplies that, as Scene does with
// 13500. The up direction is fixed at +z.
Bytes Camera(const Corner& eye, const Corner& target) {
  return Concat({PropertyRecord(13501, Point(eye[0], eye[1], eye[2])),
                 PropertyRecord(13502, Point(target[0], target[1], target[2])), PropertyRecord(13503, Point(0, 0, 1)),
                 PropertyRecord(13508, F64(40))});
}

// `id` is the value that Scenes takes as `selected` to choose this page. The hidden-layer record
// is written even when the list is empty.
Bytes Scene(std::string_view name, uint32_t id, const Corner& eye, const Corner& target, const Bytes& hidden_layers) {
  const Bytes header =
      Concat({PropertyRecord(28501, ToBytes(name)), PropertyRecord(1500, PropertyRecord(1502, Le32(id)))});
  return PropertyRecord(
      29000, Concat({PropertyRecord(28500, header), PropertyRecord(29002, PropertyRecord(13500, Camera(eye, target))),
                     PropertyRecord(29008, hidden_layers)}));
}

Bytes Scenes(uint32_t selected, const Bytes& pages) {
  return Record("0702",
                PropertyRecord(28000, Concat({PropertyRecord(28002, Le32(selected)), PropertyRecord(28001, pages)})));
}

Bytes BrickPng() {
  image::ImageBitmap bitmap{.width = 8, .height = 8, .pixels = std::vector<uint8_t>(8 * 8 * 4)};
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // Rows 3 and 7 are mortar, and so is one pixel column in each course: x = 7 for y 0 to 3,
      // and x = 3 for y 4 to 7, where the shift by 4 moves the bricks by half their length. The
      // joints lie on one edge only, so the pattern continues when tiled.
      const bool mortar = y % 4 == 3 || (x + (y / 4) * 4) % 8 == 7;
      uint8_t* pixel = &bitmap.pixels[(y * 8 + x) * 4];
      pixel[0] = mortar ? 210 : 160;
      pixel[1] = mortar ? 205 : 60;
      pixel[2] = mortar ? 195 : 40;
      pixel[3] = 255;
    }
  }
  auto png = image::EncodePng(bitmap);
  if (!png) throw std::runtime_error(png.error());
  return *png;
}

}  // namespace skpwriter
