// Nested definitions around one square face, each level placing the next in a row.
#include "writer/PlacedFaceTree.h"

#include <string>
#include <vector>

namespace skpwriter {
namespace {

constexpr uint8_t kTreeMaterial = 10;
constexpr uint32_t kFirstTreeDefinition = 1u << 20;  // above the other records' ids
// The gap kept between neighbouring copies, as a share of a face's width.
constexpr double kTreeGap = 0.25;

void AppendTreeRecords(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

Bytes PlacedFaceTreeFile(std::span<const PlacedLevel> levels, bool groups) {
  Ids ids;
  ids.Next();  // the default layer's id
  for (int i = 0; i < 20; ++i) ids.Next();
  const auto placed = [&](size_t level) {
    Bytes instances;
    const PlacedLevel& at = levels[level];
    for (uint32_t i = 0; i < at.copies; ++i) {
      const double steps = at.period == 0 ? i : i % at.period;
      AppendTreeRecords(instances, Instance(ids, "", kFirstTreeDefinition + static_cast<uint32_t>(level),
                                            Placement(steps * at.step[0], steps * at.step[1], steps * at.step[2])));
    }
    return instances;
  };
  Bytes definitions;
  for (size_t level = 0; level < levels.size(); ++level) {
    const Bytes contents = level + 1 < levels.size()
                               ? placed(level + 1)
                               : Quad(ids, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, kTreeMaterial, std::nullopt);
    AppendTreeRecords(definitions, Definition(kFirstTreeDefinition + static_cast<uint32_t>(level),
                                              "Level " + std::to_string(level), groups ? 1 : 0, contents));
  }
  const Bytes model = Concat({
      Container("FA01", {Record("BC34", Camera({-20, -40, 30}, {0, 0, 0}))}),
      MaterialReference(kTreeMaterial, "Tile"),
      Container("F901", {Container("7017", {Container("7117", {definitions})})}),
      Container("F601", {levels.empty() ? Bytes{} : placed(0)}),
  });
  return SkpFile("{23.0.419}", {{"model.dat", model},
                                {"materials/Tile/material.xml",
                                 ToBytes(R"(<material name="Tile" colorRed="160" colorGreen="60" colorBlue="40"/>)")}});
}

std::vector<PlacedLevel> GridLevels(std::span<const uint32_t> copies) {
  // From the innermost level out, as each step is the extent of what the level below places.
  std::vector<PlacedLevel> levels(copies.size());
  Corner extent{1, 1, 0};
  for (size_t i = copies.size(); i-- > 0;) {
    const size_t axis = (copies.size() - 1 - i) % 2 == 0 ? 0 : 1;
    levels[i].copies = copies[i];
    levels[i].step[axis] = extent[axis] * (1 + kTreeGap);
    extent[axis] = levels[i].step[axis] * copies[i];
  }
  return levels;
}

}  // namespace skpwriter
