// A small house as an SKP file.
#include "writer/House.h"

#include <array>
#include <cmath>
#include <optional>

#include "writer/Pieces.h"

namespace skpwriter {
namespace {

constexpr uint8_t kWallsLayer = 2, kRoofLayer = 3;
constexpr uint8_t kBrick = 10, kGlass = 11;
constexpr uint8_t kWindow = 100, kShed = 101;
// The front wall's bricks at twice their size, turned a quarter and moved by 6 inches along the wall.
constexpr std::array<double, 9> kFrontWallTexture = {0, 2, 0, -2, 0, 0, 6, 0, 1};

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
  constexpr Corner kTarget{100, 60, 50};
  return Scenes(41, Concat({Scene("Front", 41, {100, -420, 160}, kTarget, Bytes{1, kRoofLayer, 0}),
                            Scene("Above", 42, {-150, -300, 500}, kTarget, Bytes{})}));
}

}  // namespace

Bytes HouseModel() {
  Ids ids;
  ids.Next();                                // 1 stays unused, as the default layer's id
  for (int i = 0; i < 120; ++i) ids.Next();  // the definitions' ids lie above the contents'
  const Bytes window = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}}, kGlass, std::nullopt);
  const Bytes shed = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}}, kBrick, kWallsLayer);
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
