// A small house as an SKP file.
#include "writer/House.h"

#include <array>
#include <cmath>
#include <optional>

#include "writer/Pieces.h"

namespace skpwriter {
namespace {

// Assembles a small house as nested records and wraps them, with the material, style and metadata
// entries, into one deflated SKP file. HouseFile calls HouseModel, where a single Ids counter
// numbers the geometry as Quad and Instance build it, so the order of those calls decides the ids.
// The geometry of the two definitions is made first and put into its container later. Layers,
// materials and definitions have fixed ids instead: the constants here appear both where such a
// thing is declared and where a face or instance refers to it.
constexpr uint8_t kWallsLayer = 2, kRoofLayer = 3;
constexpr uint8_t kBrick = 10, kGlass = 11;
constexpr uint8_t kWindow = 100, kShed = 101;
// The front wall's bricks at twice their size, turned a quarter and moved by 6 inches along the wall.
constexpr std::array<double, 9> kFrontWallTexture = {0, 2, 0, -2, 0, 0, 6, 0, 1};

// The unit normal of a flat quad whose corners turn counter-clockwise seen from its front.
Corner QuadNormal(const std::array<Corner, 4>& c) {
  const Corner a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Corner b{c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
  // The cross product of the sides leaving corner 0. For the front wall a = (200, 0, 0) and b =
  // (0, 0, 100) give (0, -20000, 0), which scales to (0, -1, 0), facing the camera at y = -420.
  const Corner n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // Corners 0, 1 and 3 must not lie on one line, or the length is 0 and the division gives no
  // usable normal. Corner 2 is not read, so nothing here notices a quad that is not flat.
  const double length = std::hypot(n[0], n[1], n[2]);
  return {n[0] / length, n[1] / length, n[2] / length};
}

// A flat quad of four corners: its vertices, edges and the face over them, with a material, a layer and the front
// side's texture matrix.
Bytes Quad(Ids& ids, const std::array<Corner, 4>& corners, uint8_t material, std::optional<uint8_t> layer,
           std::optional<std::array<double, 9>> texture_matrix = std::nullopt) {
  Bytes out;
  std::array<uint32_t, 4> vertices{}, edges{};
  // Vertices come before edges because each edge record names its two end vertices by id.
  for (size_t i = 0; i < 4; ++i) {
    vertices[i] = ids.Next();
    out = Concat({out, Container("C409", {EntityId(vertices[i]),
                                          Record("C509", Point(corners[i][0], corners[i][1], corners[i][2]))})});
  }
  for (size_t i = 0; i < 4; ++i) {
    edges[i] = ids.Next();
    // The remainder closes the outline: edge 3 runs from corner 3 to corner 0, as (3 + 1) % 4 is
    // 0.
    out = Concat({out, Container("B80B", {EntityId(edges[i]), IdRecord("B90B", vertices[i]),
                                          IdRecord("BA0B", vertices[(i + 1) % 4]),
                                          Container("D007", {IdRecord("D307", 0x06)})})});
  }
  Bytes uses;
  // The uses follow the edges in corner order, so the loop turns the same way as the normal
  // computed from those corners.
  for (const uint32_t edge : edges)
    uses = Concat({uses, Record("A00F", Concat({IdRecord("A10F", edge), IdRecord("A20F", 0)}))});
  // The face takes its id after four vertices and four edges, so a quad uses up nine ids. This
  // header is written twice below, in the face container and inside its D007 record, and both must
  // carry the same id and texture matrix.
  Bytes header = EntityId(ids.Next());
  if (texture_matrix) {
    Bytes values;
    for (const double value : *texture_matrix) values = Concat({values, F64(value)});
    const Bytes front = Record("1127", Record("1327", Record("1527", values)));
    header = Concat({header, Record("DD05", Record("B136", Record("B236", Record("1027", front))))});
  }
  Bytes element = Concat({IdRecord("D107", material), Record("DC05", header), IdRecord("D307", 0x06)});
  // Without a layer the record is left out altogether instead of naming a default one; the
  // window's quad is built that way.
  if (layer) element = Concat({element, IdRecord("D207", *layer)});
  const Corner normal = QuadNormal(corners);
  return Concat({out, Container("AC0D", {Record("DC05", header), Record("AD0D", Point(normal[0], normal[1], normal[2])),
                                         Container("AE0D", {Container("9411", {uses})}), Record("D007", element)})});
}

Bytes Literal(double x, double y, double z) {
  return PropertyRecord(21000, Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Point(x, y, z))}));
}

Bytes Text() {
  return Record("F055",
                Concat({PropertyRecord(22001, ToBytes("Front door")), PropertyRecord(22004, Literal(100, 0, 60)),
                        PropertyRecord(22005, Point(130, -40, 110)), PropertyRecord(22013, Le32(2))}));
}

Bytes Dimension() {
  return Record("CC5B", Concat({PropertyRecord(23501, Literal(0, 0, 0)), PropertyRecord(23502, Literal(200, 0, 0)),
                                PropertyRecord(23503, Point(0, 0, 1)), PropertyRecord(23504, Point(0, -1, 0)),
                                PropertyRecord(23505, Le32(2)), PropertyRecord(23506, F64(20))}));
}

Bytes HouseScenes() {
  // The middle of the house, whose walls span 200 by 120 by 100, so both scenes look at its centre
  // from different sides.
  constexpr Corner kTarget{100, 60, 50};
  return Scenes(41, Concat({Scene("Front", 41, {100, -420, 160}, kTarget, Bytes{1, kRoofLayer, 0}),
                            Scene("Above", 42, {-150, -300, 500}, kTarget, Bytes{})}));
}

}  // namespace

Bytes HouseModel() {
  Ids ids;
  ids.Next();                                // 1 stays unused, as the default layer's id
  // With 1 taken above, this uses up 2 to 121 and geometry starts at 122, clear of the fixed ids
  // for layers (2, 3), materials (10, 11) and definitions (100, 101). A new fixed id has to stay
  // below 122 too.
  for (int i = 0; i < 120; ++i) ids.Next();  // the definitions' ids lie above the contents'
  // Drawn from its own origin, so one 30 by 30 quad serves all three window instances, whose
  // placements differ only in the first number: 25, 85 and 145.
  const Bytes window = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}}, kGlass, std::nullopt);
  const Bytes shed = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}}, kBrick, kWallsLayer);
  // A braced list is evaluated left to right, so the calls sharing `ids` are numbered in the order
  // written. The corner orders turn the faces outward: the second wall gets (-1, 0, 0), the roof
  // (0, 0, 1).
  const Bytes root = Concat({
      Quad(ids, {{{0, 0, 0}, {200, 0, 0}, {200, 0, 100}, {0, 0, 100}}}, kBrick, kWallsLayer, kFrontWallTexture),
      Quad(ids, {{{0, 120, 0}, {0, 0, 0}, {0, 0, 100}, {0, 120, 100}}}, kBrick, kWallsLayer),
      Quad(ids, {{{0, 0, 100}, {200, 0, 100}, {200, 120, 100}, {0, 120, 100}}}, kBrick, kRoofLayer),
      Instance(ids, "", kShed, Placement(220, 20, 0)),
      Instance(ids, "Window", kWindow, Placement(25, -1, 40), std::nullopt, std::nullopt,
               AttributeDictionary("dynamic_attributes", "panes", 4)),
      Instance(ids, "Window", kWindow, Placement(85, -1, 40)),
      Instance(ids, "Window", kWindow, Placement(145, -1, 40)),
      Text(),
      Dimension(),
      HouseScenes(),
  });
  return Concat({
      Container("FA01", {Record("BC34", Camera({100, -420, 160}, {100, 60, 50}))}),
      Container("993A", {Layer(kWallsLayer, "Walls", false), Layer(kRoofLayer, "Roof", true)}),
      MaterialReference(kBrick, "Brick"),
      MaterialReference(kGlass, "Glass"),
      Container("F901", {Container("7017", {Container("7117", {Definition(kWindow, "Window", 0, window),
                                                               Definition(kShed, "Shed", 1, shed)})})}),
      Container("F601", {root}),
  });
}

// Names tie the entries to the model: Brick and Glass match the material references, and
// Layer_Walls and Layer_Roof match the layers Walls and Roof. A rename has to be made in
// HouseModel and here, in both the folder and the XML.
Bytes HouseFile() {
  return SkpFile(
      "{23.0.419}",
      {{"model.dat", HouseModel()},
       {"meta/meta.dat", MetaUnits("Millimeters")},
       {"materials/Brick/material.xml",
        ToBytes(R"(<material name="Brick" colorRed="160" colorGreen="60" colorBlue="40">)"
                R"(<texture textureFilename="brick.png" xScale="24" yScale="24"/></material>)")},
       {"materials/Brick/brick.png", BrickPng()},
       {"materials/Glass/material.xml",
        ToBytes(
            R"(<material name="Glass" colorRed="120" colorGreen="170" colorBlue="210" useTrans="1" trans="0.4"/>)")},
       // A layer's colour comes from the material named after it.
       {"materials/Layer_Walls/material.xml",
        ToBytes(R"(<material name="Layer_Walls" colorRed="200" colorGreen="180" colorBlue="150"/>)")},
       {"materials/Layer_Roof/material.xml",
        ToBytes(R"(<material name="Layer_Roof" colorRed="90" colorGreen="90" colorBlue="110"/>)")},
       {"styles/Default/style.xml", ToBytes(R"(<style name="Default"/>)")}},
      0, Packing::kDeflated);
}

}  // namespace skpwriter
