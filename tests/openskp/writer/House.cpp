// A small house as an SKP file.
#include "writer/House.h"

#include <array>
#include <cmath>
#include <optional>

#include "writer/Pieces.h"

namespace skpwriter {
namespace {

// Builds the house as nested byte records and packs them into one archive. Small helpers turn
// points, the text, the dimension and the scenes into records; HouseModel joins these with faces,
// instances, layers, material references and definitions, and HouseFileAround adds units, material
// descriptions, a texture and a style. Records find one another by number: a face names its layer
// and material ids, an instance its definition's id, so both sides must use the same constant.
// Faces and instances draw their own ids from one shared counter, in the order they are built.
constexpr uint8_t kWallsLayer = 2, kRoofLayer = 3;
constexpr uint8_t kBrick = 10, kGlass = 11;
constexpr uint8_t kWindow = 100, kShed = 101;
// The front wall's bricks at twice their size, turned a quarter and moved by 6 inches along the wall.
constexpr std::array<double, 9> kFrontWallTexture = {0, 2, 0, -2, 0, 0, 6, 0, 1};

// Wraps a point behind a leading word 1, the form used for the text's anchor and the dimension's
// two ends. The text's own position is written as a bare Point instead.
Bytes Literal(double x, double y, double z) {
  return PropertyRecord(21000, Concat({PropertyRecord(21001, Le32(1)), PropertyRecord(21002, Point(x, y, z))}));
}

Bytes Literal(const Corner& at) {
  return Literal(at[0], at[1], at[2]);
}

Corner Plus(const Corner& origin, double x, double y, double z) {
  return {origin[0] + x, origin[1] + y, origin[2] + z};
}

Bytes Text(const Corner& o) {
  const Corner point = Plus(o, 130, -40, 110);
  return Record(
      "F055", Concat({PropertyRecord(22001, ToBytes("Front door")), PropertyRecord(22004, Literal(Plus(o, 100, 0, 60))),
                      PropertyRecord(22005, Point(point[0], point[1], point[2])), PropertyRecord(22013, Le32(2))}));
}

Bytes Dimension(const Corner& o) {
  return Record("CC5B", Concat({PropertyRecord(23501, Literal(o)), PropertyRecord(23502, Literal(Plus(o, 200, 0, 0))),
                                PropertyRecord(23503, Point(0, 0, 1)), PropertyRecord(23504, Point(0, -1, 0)),
                                PropertyRecord(23505, Le32(2)), PropertyRecord(23506, F64(20))}));
}

// The 41 given to Scenes is also the id of the Front scene. Front's bytes carry layer id 3, the
// roof, between a 1 and a 0; Above passes no bytes and so names no layer.
Bytes HouseScenes(const Corner& o) {
  const Corner target = Plus(o, 100, 60, 50);
  return Scenes(41, Concat({Scene("Front", 41, Plus(o, 100, -420, 160), target, Bytes{1, kRoofLayer, 0}),
                            Scene("Above", 42, Plus(o, -150, -300, 500), target, Bytes{})}));
}

}  // namespace

Bytes HouseModel(const Corner& o, const Bytes& extra_root) {
  Ids ids;
  ids.Next();                                // 1 stays unused, as the default layer's id
  for (int i = 0; i < 120; ++i) ids.Next();  // the definitions' ids lie above the contents'
  // A definition's contents are laid out from their own zero, without `o`; Placement moves them.
  // This window spans 0 to 30 in x, so the instance placed at o + (25, -1, 40) covers 25 to 55
  // along the wall and stands one inch in front of it.
  const Bytes window = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}}, kGlass, std::nullopt);
  const Bytes shed = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}}, kBrick, kWallsLayer);
  // A braced list is evaluated from left to right, so the ids drawn here follow the written order.
  // The corners of walls and roof run anticlockwise seen from outside: the front wall goes along x
  // and then up z, which turns its normal to -y, towards the camera.
  const Bytes root = Concat({
      Quad(ids, {{o, Plus(o, 200, 0, 0), Plus(o, 200, 0, 100), Plus(o, 0, 0, 100)}}, kBrick, kWallsLayer,
           kFrontWallTexture),
      Quad(ids, {{Plus(o, 0, 120, 0), o, Plus(o, 0, 0, 100), Plus(o, 0, 120, 100)}}, kBrick, kWallsLayer),
      Quad(ids, {{Plus(o, 0, 0, 100), Plus(o, 200, 0, 100), Plus(o, 200, 120, 100), Plus(o, 0, 120, 100)}}, kBrick,
           kRoofLayer),
      Instance(ids, "", kShed, Placement(o[0] + 220, o[1] + 20, o[2])),
      Instance(ids, "Window", kWindow, Placement(o[0] + 25, o[1] - 1, o[2] + 40), std::nullopt, std::nullopt,
               AttributeDictionary("dynamic_attributes", "panes", 4)),
      Instance(ids, "Window", kWindow, Placement(o[0] + 85, o[1] - 1, o[2] + 40)),
      Instance(ids, "Window", kWindow, Placement(o[0] + 145, o[1] - 1, o[2] + 40)),
      Text(o),
      Dimension(o),
      extra_root,
      HouseScenes(o),
  });
  // The model's own camera repeats the eye and target of the Front scene.
  return Concat({
      Container("FA01", {Record("BC34", Camera(Plus(o, 100, -420, 160), Plus(o, 100, 60, 50)))}),
      Container("993A", {Layer(kWallsLayer, "Walls", false), Layer(kRoofLayer, "Roof", true)}),
      MaterialReference(kBrick, "Brick"),
      MaterialReference(kGlass, "Glass"),
      Container("F901", {Container("7017", {Container("7117", {Definition(kWindow, "Window", 0, window),
                                                               Definition(kShed, "Shed", 1, shed)})})}),
      Container("F601", {root}),
  });
}

Bytes HouseFile(const Corner& origin, const Bytes& extra_root) {
  return HouseFileAround(HouseModel(origin, extra_root));
}

// Packs `model` exactly as given, so a caller can alter the bytes from HouseModel first. Names tie
// the parts together: the model refers to Brick by name, its folder and XML repeat that name, and
// textureFilename must equal the name of the PNG entry beside it.
Bytes HouseFileAround(const Bytes& model) {
  return SkpFile(
      "{23.0.419}",
      {{"model.dat", model},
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
