// Spatial grid: cell blocks of boxes, registration, removal and candidate queries.
#include "detail/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace model::detail {
namespace {

// Cells spanned by [lo, hi] as a double: 0 for an empty range, exact for the small spans that matter.
double Span(int64_t lo, int64_t hi) {
  if (hi < lo) return 0.0;
  // Unsigned arithmetic cannot overflow here; only the full 2^64 span wraps, and it is clamped.
  const uint64_t difference = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  return static_cast<double>(difference) + 1.0;
}

bool IsSmall(const CellRange& block) {
  const double i = Span(block.i0, block.i1);
  const double j = Span(block.j0, block.j1);
  const double k = Span(block.k0, block.k1);
  return i <= SpatialGrid::kMaxBlockCells && j * i <= SpatialGrid::kMaxBlockCells &&
         k * j * i <= SpatialGrid::kMaxBlockCells;
}

bool HasNan(const cgmath::BBox3<double>& box) {
  return std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.min.z) || std::isnan(box.max.x) ||
         std::isnan(box.max.y) || std::isnan(box.max.z);
}

template <typename Visit>
void ForEachCell(const CellRange& block, Visit visit) {
  for (int64_t i = block.i0;; ++i) {
    for (int64_t j = block.j0;; ++j) {
      for (int64_t k = block.k0;; ++k) {
        visit(GridCell{i, j, k});
        if (k == block.k1) break;  // tested before the increment so a block ending at the 64-bit maximum stops
      }
      if (j == block.j1) break;
    }
    if (i == block.i1) break;
  }
}

}  // namespace

uint64_t Fnv1a64(uint64_t value) {
  uint64_t hash = 0xCBF29CE484222325;
  for (int byte = 0; byte < 8; ++byte) {
    hash ^= (value >> (8 * byte)) & 0xFF;
    hash *= 0x100000001B3;
  }
  return hash;
}

int64_t SpatialGrid::CellCoordinate(double v) const {
  const double cell = std::floor(v / cell_size);
  // -2^63 is exact in double; the largest double below 2^63 is 2^63 - 1024.
  constexpr double kLowest = -9223372036854775808.0;
  constexpr double kHighest = 9223372036854774784.0;
  if (std::isnan(cell)) return 0;
  if (cell <= kLowest) return std::numeric_limits<int64_t>::min();
  if (cell > kHighest) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(cell);
}

CellRange SpatialGrid::BlockOf(const cgmath::BBox3<double>& box) const {
  return {CellCoordinate(box.min.x), CellCoordinate(box.min.y), CellCoordinate(box.min.z),
          CellCoordinate(box.max.x), CellCoordinate(box.max.y), CellCoordinate(box.max.z)};
}

void SpatialGrid::Insert(EntityId id, const cgmath::BBox3<double>& box) {
  // A box with a NaN has no meaningful cells, yet the overlap test may still accept it: the whole range sends it
  // to the overflow list, where every query sees it.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const CellRange block = HasNan(box) ? CellRange{kMin, kMin, kMin, kMax, kMax, kMax} : BlockOf(box);
  item_cells[id] = block;
  bounds.Grow(box.min);
  bounds.Grow(box.max);
  if (!IsSmall(block)) {
    overflow.push_back(id);
    return;
  }
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return;
  ForEachCell(block, [&](const GridCell& cell) { cells[cell].push_back(id); });
}

void SpatialGrid::Remove(EntityId id) {
  const auto found = item_cells.find(id);
  if (found == item_cells.end()) return;
  const CellRange block = found->second;
  item_cells.erase(found);
  if (!IsSmall(block)) {
    std::erase(overflow, id);
    return;
  }
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return;
  ForEachCell(block, [&](const GridCell& cell) {
    const auto it = cells.find(cell);
    if (it == cells.end()) return;
    std::erase(it->second, id);
    if (it->second.empty()) cells.erase(it);
  });
}

std::optional<std::vector<EntityId>> SpatialGrid::Query(const cgmath::BBox3<double>& box) const {
  if (HasNan(box)) return std::nullopt;
  CellRange block = BlockOf(box);
  // An inverted box still overlaps edges that span it, so visit its cells in order.
  if (block.i1 < block.i0) std::swap(block.i0, block.i1);
  if (block.j1 < block.j0) std::swap(block.j0, block.j1);
  if (block.k1 < block.k0) std::swap(block.k0, block.k1);
  const double visits = Span(block.k0, block.k1) * Span(block.j0, block.j1) * Span(block.i0, block.i1);
  if (visits > static_cast<double>(item_cells.size()) + kMaxBlockCells) return std::nullopt;

  std::vector<EntityId> found = overflow;
  ForEachCell(block, [&](const GridCell& cell) {
    const auto it = cells.find(cell);
    if (it != cells.end()) found.insert(found.end(), it->second.begin(), it->second.end());
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace model::detail
