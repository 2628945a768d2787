// SKP files of components placed many times: a chain of definitions, each placing the next on a grid, the last
// holding a patch of square faces, in the zip format and in the older one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "writer/SkpWriter.h"

namespace skpwriter {

struct PlacedPatches {
  // The root places the first definition copies[0] times, each definition places the next copies[i + 1] times.
  std::vector<uint32_t> copies;
  // The last definition's faces.
  uint32_t rows = 1, columns = 1;
};

// Square faces' side, inches.
inline constexpr double kPlacedPatchCell = 10;

// Where `placements` copies of a definition `extent` wide (x, y, inches) stand: a square grid, a cell apart.
struct PlacementGrid {
  uint32_t columns;
  std::array<double, 2> spacing;

  PlacementGrid(uint32_t placements, std::array<double, 2> extent);
  std::array<double, 3> Origin(uint32_t copy) const;
  // The extent of the whole grid of `placements`.
  std::array<double, 2> Extent(uint32_t placements) const;
};

// The extent of each level's definition, the last one's patch first computed; index i is copies[i]'s definition.
std::vector<std::array<double, 2>> PlacedPatchExtents(const PlacedPatches& file);

Bytes PlacedPatchesFile(const PlacedPatches& file);

namespace legacy {
Bytes LegacyPlacedPatchesFile(const PlacedPatches& file);
}  // namespace legacy

}  // namespace skpwriter
