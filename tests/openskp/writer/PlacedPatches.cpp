// Components placed many times, in the zip format; the layout both formats share.
#include "writer/PlacedPatches.h"

#include <cmath>
#include <string>

#include "writer/Pieces.h"

namespace skpwriter {
namespace {

// Builds a file in which a patch of faces sits in the innermost of a chain of definitions, each
// placing the next one many times on a roughly square grid. The grid for a level needs the size of
// one copy, so sizes are worked out from the innermost level outwards before any record is
// written. Definitions are then written from the outermost inwards, and the root places the first.
// These two ids are fixed and must stay within the range that the file builder reserves.
constexpr uint32_t kMaterial = 10, kLayer = 2;

}  // namespace

// The column count is the square root rounded up: 10 placements give 4 columns. At least one
// column is kept even for no placements, because the other methods divide by it. The spacing
// leaves one cell free between neighbours.
PlacementGrid::PlacementGrid(uint32_t placements, std::array<double, 2> extent)
    : columns(std::max(1u, static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(placements)))))),
      spacing{extent[0] + kPlacedPatchCell, extent[1] + kPlacedPatchCell} {}

std::array<double, 3> PlacementGrid::Origin(uint32_t copy) const {
  // Integer remainder and quotient give column and row: with 4 columns, copy 6 stands in column 2
  // of row 1.
  return {(copy % columns) * spacing[0], (copy / columns) * spacing[1], 0};
}

std::array<double, 2> PlacementGrid::Extent(uint32_t placements) const {
  // Rounds up so that a partly filled last row counts: 10 placements in 4 columns take 3 rows. The
  // result includes the gap after the last column and row.
  const uint32_t rows = (placements + columns - 1) / columns;
  return {columns * spacing[0], rows * spacing[1]};
}

std::vector<std::array<double, 2>> PlacedPatchExtents(const PlacedPatches& file) {
  std::vector<std::array<double, 2>> extents(file.copies.size());
  std::array<double, 2> extent{file.columns * kPlacedPatchCell, file.rows * kPlacedPatchCell};
  // extents[level] is the size of one copy at that level, stored before `extent` grows to the
  // whole grid of them. For a patch of 3 by 2 cells placed 10 times, the spacing is 4 by 3 cells
  // and the next level out gets 16 by 9.
  for (size_t level = file.copies.size(); level-- > 0;) {
    extents[level] = extent;
    extent = PlacementGrid(file.copies[level], extent).Extent(file.copies[level]);
  }
  return extents;
}

Bytes PlacedPatchesFile(const PlacedPatches& file) {
  Ids ids;
  for (int i = 0; i < 20; ++i) ids.Next();  // the layer and material take the small ids
  const uint32_t first = 1u << 20;          // above every other id
  const std::vector<std::array<double, 2>> extents = PlacedPatchExtents(file);
  // Writes the instances of definition `level`, which belong in the contents of the level above
  // it, or in the root for level 0.
  const auto placed = [&](uint32_t level) {
    Bytes instances;
    const PlacementGrid grid(file.copies[level], extents[level]);
    for (uint32_t i = 0; i < file.copies[level]; ++i) {
      const auto [x, y, z] = grid.Origin(i);
      const Bytes instance = Instance(ids, "", first + level, Placement(x, y, z));
      instances.insert(instances.end(), instance.begin(), instance.end());
    }
    return instances;
  };
  Bytes definitions;
  for (uint32_t level = 0; level < file.copies.size(); ++level) {
    // Definition ids are computed from the level, so a definition can place the next one before
    // that is written. Only the last level holds faces.
    const Bytes contents = level + 1 < file.copies.size() ? placed(level + 1)
                                                          : Patch(
                                                                ids, file.rows, file.columns, kPlacedPatchCell,
                                                                [](uint32_t, uint32_t) { return kMaterial; }, kLayer);
    const Bytes definition = Definition(first + level, "Level " + std::to_string(level), 0, contents);
    definitions.insert(definitions.end(), definition.begin(), definition.end());
  }
  const Bytes model = Concat({
      Container("993A", {Layer(kLayer, "Parts", false)}),
      MaterialReference(kMaterial, "Brick"),
      Container("F901", {Container("7017", {Container("7117", {definitions})})}),
      Container("F601", {file.copies.empty() ? Bytes{} : placed(0)}),
  });
  return SkpFile("{23.0.419}",
                 {{"model.dat", model},
                  {"materials/M/material.xml",
                   ToBytes(R"(<material name="Brick" colorRed="160" colorGreen="60" colorBlue="40"/>)")}});
}

}  // namespace skpwriter
