// A uniform grid over a context's vertices and edges for box queries; large boxes go to an overflow list.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cgmath/BBox3.h"
#include "model/Id.h"

namespace model::detail {

// FNV-1a over the eight bytes of a value, least significant byte first.
uint64_t Fnv1a64(uint64_t value);

inline constexpr uint64_t kGoldenRatio64 = 0x9E3779B97F4A7C15;

struct GridCell {
  int64_t i = 0;
  int64_t j = 0;
  int64_t k = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct GridCellHash {
  size_t operator()(const GridCell& cell) const noexcept {
    return ((Fnv1a64(static_cast<uint64_t>(cell.i)) * kGoldenRatio64 ^ Fnv1a64(static_cast<uint64_t>(cell.j))) *
            kGoldenRatio64) ^
           Fnv1a64(static_cast<uint64_t>(cell.k));
  }
};

// The inclusive corner cells of a block.
struct CellRange {
  int64_t i0 = 0;
  int64_t j0 = 0;
  int64_t k0 = 0;
  int64_t i1 = 0;
  int64_t j1 = 0;
  int64_t k1 = 0;
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

struct SpatialGrid {
  // Blocks of more cells than this go to the overflow list instead of into cells.
  static constexpr double kMaxBlockCells = 64.0;

  double cell_size = 1.0;                                                   // metres
  std::unordered_map<GridCell, std::vector<EntityId>, GridCellHash> cells;  // ids in insertion order
  std::unordered_map<EntityId, CellRange> item_cells;
  std::vector<EntityId> overflow;
  // Grows with every registered box; removal never shrinks it.
  cgmath::BBox3<double> bounds;

  // floor(v / cell size), clamped into the 64-bit range so far-away coordinates still land in a cell.
  int64_t CellCoordinate(double v) const;
  CellRange BlockOf(const cgmath::BBox3<double>& box) const;

  // Registers `id` under the block of `box`, replacing an earlier registration's record.
  void Insert(EntityId id, const cgmath::BBox3<double>& box);
  // Forgets `id`; an id that is not registered is ignored.
  void Remove(EntityId id);
  // The ascending candidates for `box`, or nothing when visiting its cells would cost more than a scan.
  std::optional<std::vector<EntityId>> Query(const cgmath::BBox3<double>& box) const;
};

}  // namespace model::detail
