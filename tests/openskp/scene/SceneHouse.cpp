// The scene builders' house, written record by record.
#include "SceneHouse.h"

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "foundation/image/PngEncode.h"
#include "writer/Pieces.h"

namespace scenetest {
namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::Doubles;
using skpwriter::EntityId;
using skpwriter::IdRecord;
using skpwriter::Record;
using Corner = std::array<double, 3>;

// Assembles an SKP file in memory as nested tagged records. SceneHouseModel joins the fragments
// that Quad, Instance and Definition return, and SceneHouseFile packs the result with the material
// XML, the brick image and the other entries. Layers, materials and definitions have the fixed ids
// below, because records refer to them by number; vertices, edges, faces and instances draw theirs
// from one Ids counter passed through the calls.
constexpr uint8_t kWallsLayer = 2;
constexpr uint8_t kBrick = 10, kGlass = 11, kPaint = 12;
constexpr uint8_t kDoor = 100, kHandle = 101, kBench = 102;

// Hands out 122 to 254, which is 133 ids. A quad takes nine (four vertices, four edges, one face)
// and an instance one, so the house uses 51: 9 for the handle, 10 for the door, 9 for the bench
// and 23 in the root.
class Ids {
 public:
  uint8_t Next() {
    // Without this stop the byte would wrap round to 0 and run into the fixed ids.
    if (next_ == 0xFF) throw std::logic_error("the house has more entities than one-byte ids");
    return next_++;
  }

 private:
  uint8_t next_ = 122;  // above the layers', materials' and definitions' ids
};

// A flat quad with its vertices and edges, its normal from its corners.
Bytes Quad(Ids& ids, const std::array<Corner, 4>& c, std::optional<uint8_t> material = std::nullopt,
           std::optional<uint8_t> layer = std::nullopt) {
  Bytes out;
  std::array<uint8_t, 4> vertices{}, edges{};
  for (size_t i = 0; i < 4; ++i) {
    vertices[i] = ids.Next();
    out = Concat(
        {out, Container("C409", {EntityId(vertices[i]), Record("C509", skpwriter::Point(c[i][0], c[i][1], c[i][2]))})});
  }
  for (size_t i = 0; i < 4; ++i) {
    // Edges come after the vertices because they name them by id; the last one joins vertex 3 back
    // to vertex 0.
    edges[i] = ids.Next();
    out = Concat({out, Container("B80B", {EntityId(edges[i]), IdRecord("B90B", vertices[i]),
                                          IdRecord("BA0B", vertices[(i + 1) % 4]),
                                          Container("D007", {IdRecord("D307", 0x06)})})});
  }
  Bytes uses;
  for (const uint8_t edge : edges)
    uses = Concat({uses, Record("A00F", Concat({IdRecord("A10F", edge), IdRecord("A20F", 0)}))});
  // The normal is the cross product of the sides from corner 0 to corners 1 and 2. For the front
  // wall these are (300, 0, 0) and (300, 0, 100), giving (0, -30000, 0) and, after scaling, (0,
  // -1, 0). Corner 3 is not read, so the caller must keep it in the same plane, and the first
  // three corners must not lie on one line, or the length is 0.
  const std::array<double, 3> a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const std::array<double, 3> b{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
  std::array<double, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& axis : n) axis /= length;
  const Bytes header = EntityId(ids.Next());
  Bytes element = Concat({Record("DC05", header), IdRecord("D307", 0x06)});
  // The material goes ahead of the face's id and the layer after it, whereas Instance puts both
  // after. With no value the record is left out altogether.
  if (material) element = Concat({IdRecord("D107", *material), element});
  if (layer) element = Concat({element, IdRecord("D207", *layer)});
  return Concat({out, Container("AC0D", {Record("DC05", header), Record("AD0D", skpwriter::Point(n[0], n[1], n[2])),
                                         Container("AE0D", {Container("9411", {uses})}), Record("D007", element)})});
}

// Refers to the definition by id alone, so the same definition can be placed many times. The
// transform is written as thirteen doubles: three axes, the offset and a last value.
Bytes Instance(Ids& ids, std::string_view name, uint8_t definition, std::initializer_list<double> transform,
               std::optional<uint8_t> material = std::nullopt, std::optional<uint8_t> layer = std::nullopt) {
  Bytes element = Record("DC05", EntityId(ids.Next()));
  if (material) element = Concat({element, IdRecord("D107", *material)});
  if (layer) element = Concat({element, IdRecord("D207", *layer)});
  return Container("6419", {Record("6519", name), IdRecord("6719", definition), Record("6619", Doubles(transform)),
                            Record("D007", element)});
}

// The id comes from the constants rather than from Ids, since instances name it independently of
// where the definition is written.
Bytes Definition(uint8_t id, std::string_view name, uint8_t kind, const Bytes& contents) {
  return Container("7C15", {EntityId(id), Record("7E15", name), IdRecord("8315", kind), Container("F601", {contents})});
}

Bytes BrickPng() {
  image::ImageBitmap bitmap{.width = 8, .height = 8, .pixels = std::vector<uint8_t>(8 * 8 * 4)};
  for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
    // `i` is a byte offset, with 4 bytes to a pixel and 32 to a row, so mortar fills column 7 and
    // rows 3 and 7. Offset 96 is pixel 24, the start of row 3.
    const bool mortar = (i / 4) % 8 == 7 || (i / 32) % 4 == 3;
    bitmap.pixels[i] = mortar ? 210 : 160;
    bitmap.pixels[i + 1] = mortar ? 205 : 60;
    bitmap.pixels[i + 2] = mortar ? 195 : 40;
    bitmap.pixels[i + 3] = 255;
  }
  auto png = image::EncodePng(bitmap);
  if (!png) throw std::runtime_error(png.error());
  return *png;
}

Bytes SceneHouseModel() {
  Ids ids;
  // The door stands in the xz plane, 30 wide and 80 high; its handle is a small glass plate in front of it.
  const Bytes handle = Quad(ids, {{{0, -1, 0}, {4, -1, 0}, {4, -1, 4}, {0, -1, 4}}}, kGlass);
  // The handle is moved by (24, 0, 38) inside the door, so it covers x 24 to 28 and z 38 to 42.
  const Bytes door = Concat({Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 0, 80}, {0, 0, 80}}}),
                             Instance(ids, "", kHandle, {1, 0, 0, 0, 1, 0, 0, 0, 1, 24, 0, 38, 1})});
  const Bytes bench = Quad(ids, {{{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {0, 20, 0}}});
  // The doors stand 2 in front of the wall at x 20–50, 80–110, 140–170 and 200–230. The mirrored
  // one runs back from its offset of 170, which is why that offset is its right-hand edge. The
  // bench is turned a quarter about z, and its transform ends in 2 where the others end in 1.
  const Bytes root = Concat({
      Quad(ids, {{{0, 0, 0}, {300, 0, 0}, {300, 0, 100}, {0, 0, 100}}}, kBrick, kWallsLayer),
      Quad(ids, {{{0, 150, 0}, {0, 0, 0}, {0, 0, 100}, {0, 150, 100}}}, std::nullopt, kWallsLayer),
      Instance(ids, "", kDoor, {1, 0, 0, 0, 1, 0, 0, 0, 1, 20, -2, 0, 1}),
      Instance(ids, "", kDoor, {1, 0, 0, 0, 1, 0, 0, 0, 1, 80, -2, 0, 1}),
      // Mirrored in x: opens the other way.
      Instance(ids, "Left door", kDoor, {-1, 0, 0, 0, 1, 0, 0, 0, 1, 170, -2, 0, 1}),
      Instance(ids, "Painted door", kDoor, {1, 0, 0, 0, 1, 0, 0, 0, 1, 200, -2, 0, 1}, kPaint),
      Instance(ids, "", kBench, {0, 1, 0, -1, 0, 0, 0, 0, 1, 250, 40, 0, 2}, std::nullopt, kWallsLayer),
  });
  // The material and layer names recur in SceneHouseFile's XML, "Walls" there as "Layer_Walls", so
  // a rename has to be made in both places.
  return Concat({
      Container("993A",
                {Container("8C3C", {IdRecord("DC05", kWallsLayer), Record("8D3C", "Walls"), IdRecord("8E3C", 0)})}),
      Container("C832", {IdRecord("DC05", kBrick), Record("CC32", "Brick")}),
      Container("C832", {IdRecord("DC05", kGlass), Record("CC32", "Glass")}),
      Container("C832", {IdRecord("DC05", kPaint), Record("CC32", "Paint")}),
      Container("F901", {Container("7017", {Container("7117", {Definition(kDoor, "Door", 0, door),
                                                               Definition(kHandle, "Group#1", 1, handle),
                                                               Definition(kBench, "Bench", 1, bench)})})}),
      Container("F601", {root}),
  });
}

}  // namespace

Bytes SceneHouseFile() {
  const auto text = skpwriter::ToBytes;
  return skpwriter::SkpFile(
      "{23.0.419}",
      {{"model.dat", SceneHouseModel()},
       {"meta/meta.dat", skpwriter::MetaUnits("Inches")},
       {"materials/Brick/material.xml",
        text(R"(<material name="Brick" colorRed="160" colorGreen="60" colorBlue="40">)"
             R"(<texture textureFilename="brick.png" xScale="24" yScale="24"/></material>)")},
       {"materials/Brick/brick.png", BrickPng()},
       {"materials/Glass/material.xml",
        text(R"(<material name="Glass" colorRed="120" colorGreen="170" colorBlue="210" useTrans="1" trans="0.5"/>)")},
       {"materials/Paint/material.xml",
        text(R"(<material name="Paint" colorRed="20" colorGreen="90" colorBlue="40"/>)")},
       {"materials/Layer_Walls/material.xml",
        text(R"(<material name="Layer_Walls" colorRed="200" colorGreen="180" colorBlue="150"/>)")},
       {"styles/Default/style.xml", text(R"(<style name="Default"/>)")}});
}

}  // namespace scenetest
