// A uniform grid over a context's vertices and edges for box queries; large boxes go to an overflow list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/GridCellTable.h"
#include "core/detail/SpatialGridItems.h"
#include "foundation/cgmath/BBox3.h"

namespace model::detail {

struct SpatialGrid {
  // Blocks of more cells than this go to the overflow list instead of into cells.
  static constexpr double kMaxBlockCells = 64.0;

  double cell_size = 1.0;  // metres
  GridCellTable cells;     // ids in insertion order
  GridItemBlocks item_cells;
  std::vector<EntityId> overflow;  // ascending, distinct
  // Grows with every registered box; removal never shrinks it.
  cgmath::BBox3<double> bounds;

  // floor(v / cell size), clamped into the 64-bit range so far-away coordinates still land in a cell.
  int64_t CellCoordinate(double v) const;
  CellRange BlockOf(const cgmath::BBox3<double>& box) const;
  // The block `box` is registered under: BlockOf, or the whole range for a box with a NaN.
  CellRange RegisteredBlock(const cgmath::BBox3<double>& box) const;

  // Forgets every registration and the bounds, keeping the room of the cell table for a build of about `coming`
  // items.
  void Clear(uint64_t coming);
  // The sum of the boxes' diagonals.
  static double DiagonalSum(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes);
  // Sets the cell size to the mean diagonal of `edge_boxes`, so that a typical edge spans a few cells; keeps it
  // when there are none or the mean is zero or not finite. For an empty grid.
  void FitCellSize(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> edge_boxes);
  // Registers `id` under the block of `box`, replacing an earlier registration's record.
  void Insert(EntityId id, const cgmath::BBox3<double>& box);
  // Inserts each id with its box in order, as Insert does. The lookups run a little ahead of the writes, so that the
  // cache misses of a large batch overlap.
  void InsertAll(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes);
  // Registers each box of distinct ids into an empty grid, ending as InsertAll would. Blocks and cells are worked
  // out on several threads, and the cell table is filled in the order of its slots rather than at random.
  void Build(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes);
  // Forgets `id`; an id that is not registered is ignored.
  void Remove(EntityId id);
  // Removes each id in order, as Remove does, with the lookups running ahead as in InsertAll.
  void RemoveAll(std::span<const EntityId> ids);
  // The ascending candidates for `box`, or nothing when visiting its cells would cost more than a scan.
  std::optional<std::vector<EntityId>> Query(const cgmath::BBox3<double>& box) const;
  // The same into `found`, whose room a caller querying many boxes keeps; false, with `found` empty, instead of
  // nothing.
  bool Query(const cgmath::BBox3<double>& box, std::vector<EntityId>& found) const;
};

}  // namespace model::detail
