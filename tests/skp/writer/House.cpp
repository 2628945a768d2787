// A small house as an SKP file.
#include "writer/House.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include "foundation/image/PngEncode.h"

namespace skpwriter {
namespace {

using Corner = std::array<double, 3>;

constexpr uint8_t kWallsLayer = 2, kRoofLayer = 3;
constexpr uint8_t kBrick = 10, kGlass = 11;
constexpr uint8_t kWindow = 100, kShed = 101;

Bytes Id(std::string_view tag, uint8_t value) {
  return Record(tag, Bytes{value});
}

Bytes Doubles(std::initializer_list<double> values) {
  Bytes out;
  for (const double value : values) {
    const Bytes bytes = F64(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Entity ids are handed out in order, so every record of the file has its own.
class Ids {
 public:
  uint8_t Next() {
    if (next_ == 0xFF) throw std::logic_error("the house has more entities than one-byte ids");
    return next_++;
  }

 private:
  uint8_t next_ = 1;
};

// A flat quad of four corners: its vertices, edges and the face over them, with a material and a layer.
Bytes Quad(Ids& ids, const std::array<Corner, 4>& corners, uint8_t material, std::optional<uint8_t> layer) {
  Bytes out;
  std::array<uint8_t, 4> vertices{}, edges{};
  for (size_t i = 0; i < 4; ++i) {
    vertices[i] = ids.Next();
    out = Concat({out, Container("C409", {EntityId(vertices[i]),
                                          Record("C509", Point(corners[i][0], corners[i][1], corners[i][2]))})});
  }
  for (size_t i = 0; i < 4; ++i) {
    edges[i] = ids.Next();
    out = Concat({out, Container("B80B", {EntityId(edges[i]), Id("B90B", vertices[i]),
                                          Id("BA0B", vertices[(i + 1) % 4]), Container("D007", {Id("D307", 0x06)})})});
  }
  Bytes uses;
  for (const uint8_t edge : edges) uses = Concat({uses, Record("A00F", Concat({Id("A10F", edge), Id("A20F", 0)}))});
  const Bytes header = EntityId(ids.Next());
  Bytes element = Concat({Id("D107", material), Record("DC05", header), Id("D307", 0x06)});
  if (layer) element = Concat({element, Id("D207", *layer)});
  return Concat({out, Container("AC0D", {Record("DC05", header), Record("AD0D", Point(0, 0, 1)),
                                         Container("AE0D", {Container("9411", {uses})}), Record("D007", element)})});
}

Bytes Placement(double x, double y, double z) {
  return Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z, 1});
}

Bytes Instance(Ids& ids, std::string_view name, uint8_t definition, double x, double y, double z,
               std::optional<uint8_t> material = std::nullopt) {
  Bytes element = Record("DC05", EntityId(ids.Next()));
  if (material) element = Concat({element, Id("D107", *material)});
  return Container("6419", {Record("6519", name), Id("6719", definition), Record("6619", Placement(x, y, z)),
                            Record("D007", element)});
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

Bytes Camera(const Corner& eye, const Corner& target) {
  return Concat({PropertyRecord(13501, Point(eye[0], eye[1], eye[2])),
                 PropertyRecord(13502, Point(target[0], target[1], target[2])), PropertyRecord(13503, Point(0, 0, 1)),
                 PropertyRecord(13508, F64(40))});
}

Bytes Scene(std::string_view name, uint32_t id, const Corner& eye, const Bytes& hidden_layers) {
  const Bytes header =
      Concat({PropertyRecord(28501, ToBytes(name)), PropertyRecord(1500, PropertyRecord(1502, Le32(id)))});
  return PropertyRecord(29000, Concat({PropertyRecord(28500, header),
                                       PropertyRecord(29002, PropertyRecord(13500, Camera(eye, {100, 60, 50}))),
                                       PropertyRecord(29008, hidden_layers)}));
}

Bytes Scenes() {
  const Bytes list = Concat(
      {Scene("Front", 41, {100, -420, 160}, Bytes{1, kRoofLayer, 0}), Scene("Above", 42, {-150, -300, 500}, Bytes{})});
  return Record("0702", PropertyRecord(28000, Concat({PropertyRecord(28002, Le32(41)), PropertyRecord(28001, list)})));
}

Bytes Layer(uint8_t id, std::string_view name, bool hidden) {
  return Container("8C3C", {Id("DC05", id), Record("8D3C", name), Id("8E3C", hidden ? 1 : 0)});
}

Bytes Definition(uint8_t id, std::string_view name, uint8_t kind, const Bytes& contents) {
  return Container("7C15", {EntityId(id), Record("7E15", name), Id("8315", kind), Container("F601", {contents})});
}

Bytes BrickPng() {
  image::ImageBitmap bitmap{.width = 8, .height = 8, .pixels = std::vector<uint8_t>(8 * 8 * 4)};
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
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

}  // namespace

Bytes HouseModel() {
  Ids ids;
  ids.Next();                                // 1 stays unused, as the default layer's id
  for (int i = 0; i < 120; ++i) ids.Next();  // the definitions' ids lie above the contents'
  const Bytes window = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 0, 30}, {0, 0, 30}}}, kGlass, std::nullopt);
  const Bytes shed = Quad(ids, {{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}}}, kBrick, kWallsLayer);
  const Bytes root = Concat({
      Quad(ids, {{{0, 0, 0}, {200, 0, 0}, {200, 0, 100}, {0, 0, 100}}}, kBrick, kWallsLayer),
      Quad(ids, {{{0, 120, 0}, {0, 0, 0}, {0, 0, 100}, {0, 120, 100}}}, kBrick, kWallsLayer),
      Quad(ids, {{{0, 0, 100}, {200, 0, 100}, {200, 120, 100}, {0, 120, 100}}}, kBrick, kRoofLayer),
      Instance(ids, "", kShed, 220, 20, 0),
      Instance(ids, "Window", kWindow, 25, -1, 40),
      Instance(ids, "Window", kWindow, 85, -1, 40),
      Instance(ids, "Window", kWindow, 145, -1, 40),
      Text(),
      Dimension(),
      Scenes(),
  });
  return Concat({
      Container("FA01", {Record("BC34", Camera({100, -420, 160}, {100, 60, 50}))}),
      Container("993A", {Layer(kWallsLayer, "Walls", false), Layer(kRoofLayer, "Roof", true)}),
      Container("C832", {Id("DC05", kBrick), Record("CC32", "Brick")}),
      Container("C832", {Id("DC05", kGlass), Record("CC32", "Glass")}),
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
       {"styles/Default/style.xml", ToBytes(R"(<style name="Default"/>)")}});
}

}  // namespace skpwriter
