// Writes the writer's sample files into the folder named on the command line: small SKP files and bare model data,
// which seed the fuzz targets.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "writer/Hostile.h"
#include "writer/House.h"
#include "writer/LegacyWriter.h"
#include "writer/SkpWriter.h"

using namespace skpwriter;

namespace {

// A property of a property list: the key's two bytes little-endian, then the length and the value.
Bytes Property(uint16_t key, const Bytes& value) {
  return Concat({Bytes{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8)},
                 Le32(static_cast<uint32_t>(value.size())), value});
}

Bytes Scenes() {
  const Bytes camera = Concat({Property(13501, Concat({F64(100), F64(-200), F64(60)})),
                               Property(13502, Concat({F64(0), F64(0), F64(0)})), Property(13508, F64(40))});
  const Bytes header = Concat({Property(28501, ToBytes("Front")), Property(1500, Property(1502, Le32(31)))});
  const Bytes scene =
      Concat({Property(28500, header), Property(29002, Property(13500, camera)), Property(29008, Bytes{1, 2, 0})});
  return Property(28000, Concat({Property(28002, Le32(31)), Property(28001, Property(29000, scene))}));
}

Bytes Attributes() {
  return Concat(
      {Record("B436", "dynamic_attributes"),
       Container("B036", {Record("B636", "name"), Record("A438", Record("AD38", "Window")), Record("B636", "size"),
                          Record("A438", Record("A938", F64(1.5))), Record("B636", "list"),
                          Record("A438", Container("AE38", {Record("A438", Record("AA38", "\1"))}))})});
}

// A text label anchored at vertex 7 through instance 0A, a dimension between two literal points, and a section
// plane holder whose one plane is active.
Bytes Annotations() {
  const Bytes vertex_anchor = Property(
      21000, Property(21003, Property(21500, Concat({Property(21501, Le32(7)), Property(21502, Bytes{1, 0x0A})}))));
  const auto literal = [](double x) {
    return Property(21000, Concat({Property(21001, Le32(1)), Property(21002, Point(x, 0, 0))}));
  };
  const Bytes text = Record("F055", Concat({Property(22001, ToBytes("Front door")), Property(22004, vertex_anchor),
                                            Property(22005, Point(10, 0, 40)), Property(22013, Le32(2))}));
  const Bytes dimension =
      Record("CC5B", Concat({Property(23501, literal(0)), Property(23502, literal(120)),
                             Property(23503, Point(0, 0, 1)), Property(23504, Point(1, 0, 0)), Property(23505, Le32(1)),
                             Property(23506, F64(12)), Property(23000, Property(2000, Property(2002, Bytes{2})))}));
  const Bytes plane = Record("5C44", Concat({Property(17501, Concat({Point(1, 0, 0), F64(-50)})),
                                             Property(17502, ToBytes("Cut")), Record("DE05", Bytes{4})}));
  const Bytes holder = Container("8813", {Record("9413", Bytes{4}), Container("9313", {plane})});
  return Concat({text, dimension, holder});
}

Bytes SampleModel() {
  const Bytes definition =
      Container("7C15", {Record("DE05", Le32(9)), Container("C409", {Record("DE05", Le32(7))}),
                         Record("7E15", "Window"), Container("F601", {Record("DC05", "")}), Annotations()});
  return Container(
      "F401",
      {Container("FA01", {Container("BC34", {Record("BD34", Concat({F64(1), F64(2), F64(3)})),
                                             Record("BE34", Concat({F64(0), F64(0), F64(0)}))})}),
       Container("993A", {Container("8C3C", {Record("DC05", Le32(2)), Record("8D3C", "Walls"), Record("8E3C", "\1")})}),
       Container("F901", {Container("7017", {Container("7117", {definition})})}),
       Container("F601",
                 {Container("8813", {Container("D007", {Record("DC05", Attributes())})}), Record("0702", Scenes())})});
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: skp_write_samples <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const Bytes model = SampleModel();
  Write(folder / "model.dat", model);
  Write(folder / "attributes.dat", Attributes());
  Write(folder / "nested.dat", Nested("C409", 8, Record("DE05", Le32(1))));
  Write(folder / "annotations.dat", Container("F601", {Annotations()}));
  Write(folder / "house.skp", HouseFile());
  // The house at survey coordinates, which an import moves into the coordinate range.
  Write(folder / "survey_house.skp", HouseFile({19'685'000, 196'850'000, 0}));
  Write(folder / "sample.skp", SkpFile("{23.0.419}", {{"model.dat", model},
                                                      {"meta/meta.dat", MetaUnits("Millimeters")},
                                                      {"materials/Brick/material.xml", ToBytes("<material/>")},
                                                      {"styles/Default/style.xml", ToBytes("<style/>")}}));
  Write(folder / "legacy.skp", Header("{8.0.1}"));
  // Houses of the older format, and their archives alone behind a version byte and a slot-base byte (the house's
  // archive starts after the header and the material count).
  for (const int32_t version : {3, 6, 16, 17, 20}) {
    const Bytes house = legacy::LegacyHouseFile(version, true);
    const std::string name = "legacy_house_" + std::to_string(version);
    Write(folder / (name + ".skp"), house);
    const size_t archive = Header("{" + std::to_string(version) + ".0.1}").size() + 4;
    Write(folder / (name + ".objects"),
          Concat({Bytes{static_cast<uint8_t>(version), 17}, Bytes(house.begin() + archive, house.end())}));
  }
  // Forty definitions each placing the next twice, in both formats: a few hundred bytes past the element limit.
  std::vector<uint32_t> fan_out(40, 2);
  fan_out[0] = 1;
  Write(folder / "fan_out.skp", PlacementChainFile(fan_out));
  Write(folder / "legacy_fan_out.skp", legacy::LegacyPlacementChainFile(fan_out));
  return 0;
}
