// SKP files whose contents a project file could not hold as they stand.
#include "writer/Hostile.h"

#include <string>
#include <vector>

namespace skpwriter {
namespace {

// Builds small SKP files around unusual names, extra records and long definition chains.
// SquareWith makes model data that FileAround wraps with a material XML, and a caller choosing a
// material name passes it to both. DefinitionChainFile is the one-copy case of PlacementChainFile,
// which makes a whole file itself.
constexpr uint8_t kMaterial = 10, kLayer = 2;

}  // namespace

Bytes SquareWith(const Bytes& extra_root, std::string_view material_name, std::string_view layer_name,
                 const Bytes& scenes) {
  Ids ids;
  ids.Next();  // the default layer's id
  // Moves the counter on so that the square's records do not take the fixed ids kLayer and
  // kMaterial.
  for (int i = 0; i < 20; ++i) ids.Next();
  const Bytes square = Quad(ids, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, kMaterial, kLayer);
  return Concat({
      Container("FA01", {Record("BC34", Camera({5, -40, 20}, {5, 5, 0}))}),
      Container("993A", {Layer(kLayer, layer_name, false)}),
      MaterialReference(kMaterial, material_name),
      Container("F601", {square, extra_root, scenes}),
  });
}

Bytes FileAround(const Bytes& model, std::string_view material_name) {
  const std::string name(material_name);
  // The name is pasted in byte for byte, so one that is not UTF-8 reaches the file unchanged.
  return SkpFile("{23.0.419}",
                 {{"model.dat", model},
                  {"materials/M/material.xml",
                   ToBytes(R"(<material name=")" + name + R"(" colorRed="160" colorGreen="60" colorBlue="40"/>)")}});
}

Bytes DefinitionChainFile(uint32_t depth) {
  return PlacementChainFile(std::vector<uint32_t>(depth, 1));
}

Bytes PlacementChainFile(std::span<const uint32_t> copies) {
  Ids ids;
  ids.Next();
  const uint32_t first = 1u << 20;  // above the instances' ids
  const auto placed = [&](uint32_t definition, uint32_t times) {
    Bytes instances;
    for (uint32_t i = 0; i < times; ++i) {
      const Bytes instance = Instance(ids, "", definition, Placement(i, 0, 0));
      instances.insert(instances.end(), instance.begin(), instance.end());
    }
    return instances;
  };
  Bytes definitions;
  for (uint32_t level = 0; level < copies.size(); ++level) {
    const uint32_t id = first + level;
    // Each level places the next, and the last stays empty. For copies {2, 3} five instance
    // records expand to 2 × (1 + 3) = 8 placements.
    const Bytes contents = level + 1 < copies.size() ? placed(id + 1, copies[level + 1]) : Bytes{};
    const Bytes definition = Definition(id, "Level " + std::to_string(level), 0, contents);
    definitions.insert(definitions.end(), definition.begin(), definition.end());
  }
  // An empty `copies` gives no definitions and an empty root.
  const Bytes model = Concat({
      Container("F901", {Container("7017", {Container("7117", {definitions})})}),
      Container("F601", {copies.empty() ? Bytes{} : placed(first, copies[0])}),
  });
  return SkpFile("{23.0.419}", {{"model.dat", model}});
}

}  // namespace skpwriter
