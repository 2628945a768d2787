// Spatial grid: cell blocks of boxes, registration, removal and candidate queries.
#include "core/detail/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "foundation/cgmath/Point.h"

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

// Calls `visit` with every k of [k0, k1], testing before the increment so that a range ending at the 64-bit
// maximum stops.
template <typename Visit>
void ForEachInRange(int64_t k0, int64_t k1, Visit visit) {
  for (int64_t k = k0;; ++k) {
    visit(k);
    if (k == k1) break;
  }
}

// Calls `visit` with every cell of a non-empty block, in the order i, then j, then k.
template <typename Visit>
void ForEachCell(const CellRange& block, Visit visit) {
  ForEachInRange(block.i0, block.i1, [&](int64_t i) {
    ForEachInRange(block.j0, block.j1, [&](int64_t j) {
      ForEachInRange(block.k0, block.k1, [&](int64_t k) { visit(GridCell{i, j, k}); });
    });
  });
}

// Batches look a slot up this many items ahead of its write: far enough for it to arrive in time, near enough for
// it to stay in the cache.
constexpr size_t kLookAhead = 16;

// Batches are taken this many items at a time, so that their placements take little memory however large they are.
constexpr size_t kChunk = 4096;

// An id's registration in one cell.
struct Placement {
  GridCell cell;
  uint64_t hash = 0;
  EntityId id;
};

// Calls `place` with each cell of a small block; an inverted block has none.
template <typename Place>
void ForEachCellOfSmall(const CellRange& block, Place place) {
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return;
  ForEachCell(block, place);
}

// Records the block of `id`'s box and grows the bounds; then calls `place` with each cell that is to hold the id,
// or puts the id on the overflow list when its block is too large for cells.
template <typename Place>
void Register(SpatialGrid& grid, EntityId id, const cgmath::BBox3<double>& box, Place place) {
  const CellRange block = grid.RegisteredBlock(box);
  grid.item_cells[id] = block;
  grid.bounds.Grow(box.min);
  grid.bounds.Grow(box.max);
  if (!IsSmall(block)) {
    grid.overflow.push_back(id);
    return;
  }
  ForEachCellOfSmall(block, place);
}

// Forgets the block of `id`, if registered; then calls `place` with each cell that holds the id, or takes the id off
// the overflow list.
template <typename Place>
void Unregister(SpatialGrid& grid, EntityId id, Place place) {
  const CellRange* found = grid.item_cells.Find(id);
  if (found == nullptr) return;
  const CellRange block = *found;
  grid.item_cells.Erase(id);
  if (!IsSmall(block)) {
    std::erase(grid.overflow, id);
    return;
  }
  ForEachCellOfSmall(block, place);
}

// Calls `apply` with each placement in order, the table asked for the slot of a later one first.
template <typename Apply>
void ApplyPlacements(const GridCellTable& cells, std::span<const Placement> placements, Apply apply) {
  for (size_t i = 0; i < placements.size(); ++i) {
    if (i + kLookAhead < placements.size()) cells.Prefetch(placements[i + kLookAhead].hash);
    apply(placements[i]);
  }
}

double Coordinate(const cgmath::Point3<double>& point, int axis) {
  return axis == 0 ? point.x : axis == 1 ? point.y : point.z;
}

double Coordinate(const cgmath::Vector3<double>& vector, int axis) {
  return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z;
}

// The cell at `along` in the column that runs along axis `up`, at `cu` and `cv` on the two axes that follow it.
// Built whole: writing one coordinate at a time and then reading the cell stalls on store forwarding.
GridCell ColumnCell(int up, int64_t cu, int64_t cv, int64_t along) {
  switch (up) {
    case 0:
      return {along, cu, cv};
    case 1:
      return {cv, along, cu};
    default:
      return {cu, cv, along};
  }
}

}  // namespace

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

// A box with a NaN has no meaningful cells, yet the overlap test may still accept it: the whole range sends it to
// the overflow list, where every query sees it.
CellRange SpatialGrid::RegisteredBlock(const cgmath::BBox3<double>& box) const {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  return HasNan(box) ? CellRange{kMin, kMin, kMin, kMax, kMax, kMax} : BlockOf(box);
}

void SpatialGrid::Insert(EntityId id, const cgmath::BBox3<double>& box) {
  Register(*this, id, box, [&](const GridCell& cell) { cells.Append(cell, id); });
}

void SpatialGrid::InsertAll(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes) {
  if (boxes.size() > kChunk) {
    for (size_t first = 0; first < boxes.size(); first += kChunk) {
      InsertAll(boxes.subspan(first, std::min(kChunk, boxes.size() - first)));
    }
    return;
  }
  std::vector<Placement> placements;
  placements.reserve(boxes.size() * 2);
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i + kLookAhead < boxes.size()) item_cells.Prefetch(decltype(item_cells)::HashOf(boxes[i + kLookAhead].first));
    const auto& [id, box] = boxes[i];
    Register(*this, id, box, [&](const GridCell& cell) { placements.push_back({cell, GridCellHash{}(cell), id}); });
  }
  ApplyPlacements(cells, placements, [&](const Placement& p) { cells.Append(p.cell, p.hash, p.id); });
}

void SpatialGrid::Remove(EntityId id) {
  Unregister(*this, id, [&](const GridCell& cell) { cells.Remove(cell, id); });
}

void SpatialGrid::RemoveAll(std::span<const EntityId> ids) {
  if (ids.size() > kChunk) {
    for (size_t first = 0; first < ids.size(); first += kChunk) {
      RemoveAll(ids.subspan(first, std::min(kChunk, ids.size() - first)));
    }
    return;
  }
  std::vector<Placement> placements;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i + kLookAhead < ids.size()) item_cells.Prefetch(decltype(item_cells)::HashOf(ids[i + kLookAhead]));
    const EntityId id = ids[i];
    Unregister(*this, id, [&](const GridCell& cell) { placements.push_back({cell, GridCellHash{}(cell), id}); });
  }
  ApplyPlacements(cells, placements, [&](const Placement& p) { cells.Remove(p.cell, p.hash, p.id); });
}

std::optional<std::vector<EntityId>> SpatialGrid::Query(const cgmath::BBox3<double>& box) const {
  if (HasNan(box)) return std::nullopt;
  CellRange block = BlockOf(box);
  // An inverted box still overlaps edges that span it, so visit its cells in order.
  if (block.i1 < block.i0) std::swap(block.i0, block.i1);
  if (block.j1 < block.j0) std::swap(block.j0, block.j1);
  if (block.k1 < block.k0) std::swap(block.k0, block.k1);
  const double visits = Span(block.k0, block.k1) * Span(block.j0, block.j1) * Span(block.i0, block.i1);
  if (visits > static_cast<double>(item_cells.Size()) + kMaxBlockCells) return std::nullopt;

  std::vector<EntityId> found = overflow;
  // Each row of cells along k is looked up in two passes: the first hashes every cell and asks the memory for its
  // slot, so that the cache misses of a row overlap instead of following one another.
  std::vector<uint64_t> hashes;
  ForEachInRange(block.i0, block.i1, [&](int64_t i) {
    ForEachInRange(block.j0, block.j1, [&](int64_t j) {
      hashes.clear();
      ForEachInRange(block.k0, block.k1, [&](int64_t k) {
        hashes.push_back(GridCellHash{}(GridCell{i, j, k}));
        cells.Prefetch(hashes.back());
      });
      const uint64_t* hash = hashes.data();
      ForEachInRange(block.k0, block.k1, [&](int64_t k) {
        const std::span<const EntityId> ids = cells.Find(GridCell{i, j, k}, *hash++);
        found.insert(found.end(), ids.begin(), ids.end());
      });
    });
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::optional<std::vector<EntityId>> SpatialGrid::QueryNearPlane(const cgmath::Point3<double>& origin,
                                                                 const cgmath::Vector3<double>& normal,
                                                                 double reach) const {
  // Columns of cells run along the normal's largest component, so the slab crosses each in a few cells.
  const int up = std::abs(normal.x) >= std::abs(normal.y) && std::abs(normal.x) >= std::abs(normal.z) ? 0
                 : std::abs(normal.y) >= std::abs(normal.z)                                           ? 1
                                                                                                      : 2;
  const int u = (up + 1) % 3;
  const int v = (up + 2) % 3;
  const double n_up = Coordinate(normal, up);
  if (!cgmath::IsFinite(bounds.min) || !cgmath::IsFinite(bounds.max) || !cgmath::IsFinite(origin) ||
      !cgmath::IsFinite(normal) || !(std::abs(n_up) > 0.0) || !std::isfinite(reach)) {
    return std::nullopt;
  }
  const int64_t u0 = CellCoordinate(Coordinate(bounds.min, u));
  const int64_t u1 = CellCoordinate(Coordinate(bounds.max, u));
  const int64_t v0 = CellCoordinate(Coordinate(bounds.min, v));
  const int64_t v1 = CellCoordinate(Coordinate(bounds.max, v));
  const double budget = static_cast<double>(item_cells.Size()) + kMaxBlockCells;
  if (Span(u0, u1) * Span(v0, v1) > budget) return std::nullopt;

  // Every registered point lies in the bounds; the margins cover the rounding of the cell coordinates and of the
  // caller's distance test, and cost at most a cell more per column.
  const double scale = std::max({std::abs(bounds.min.x), std::abs(bounds.min.y), std::abs(bounds.min.z),
                                 std::abs(bounds.max.x), std::abs(bounds.max.y), std::abs(bounds.max.z),
                                 std::abs(origin.x), std::abs(origin.y), std::abs(origin.z)});
  // Far out, cell coordinates are clamped or too coarse for a cell's extent to be worked out from its number.
  constexpr double kExactCells = 4503599627370496.0;  // 2^52
  if (!(scale / cell_size < kExactCells)) return std::nullopt;
  const double margin = 1e-7 * cell_size + 1e-12 * scale;
  const double slack = std::abs(reach) * (1.0 + 1e-9) + 1e-12 * scale;
  const double up_min = Coordinate(bounds.min, up);
  const double up_max = Coordinate(bounds.max, up);
  std::vector<GridCell> visit;
  bool over_budget = false;
  // The normal's component times the offset from the origin, least and most over a column's extent on one axis;
  // over the column's corners these add up.
  const auto extent_terms = [&](int axis, int64_t cell) {
    const double lo = std::max(static_cast<double>(cell) * cell_size - margin, Coordinate(bounds.min, axis));
    const double hi = std::min((static_cast<double>(cell) + 1.0) * cell_size + margin, Coordinate(bounds.max, axis));
    const double a = Coordinate(normal, axis) * (lo - Coordinate(origin, axis));
    const double b = Coordinate(normal, axis) * (hi - Coordinate(origin, axis));
    return std::pair(std::min(a, b), std::max(a, b));
  };
  std::vector<std::pair<double, double>> v_terms;
  ForEachInRange(v0, v1, [&](int64_t cv) { v_terms.push_back(extent_terms(v, cv)); });
  ForEachInRange(u0, u1, [&](int64_t cu) {
    const auto [u_low, u_high] = extent_terms(u, cu);
    const std::pair<double, double>* v_term = v_terms.data();
    ForEachInRange(v0, v1, [&](int64_t cv) {
      const auto [v_low, v_high] = *v_term++;
      if (over_budget) return;
      const double a = (-slack - (u_high + v_high)) / n_up;
      const double b = (slack - (u_low + v_low)) / n_up;
      const double from = std::max(Coordinate(origin, up) + std::min(a, b) - margin, up_min);
      const double to = std::min(Coordinate(origin, up) + std::max(a, b) + margin, up_max);
      if (from > to) return;
      const int64_t k0 = CellCoordinate(from);
      const int64_t k1 = CellCoordinate(to);
      if (static_cast<double>(visit.size()) + Span(k0, k1) > 4.0 * budget) {
        over_budget = true;
        return;
      }
      ForEachInRange(k0, k1, [&](int64_t k) { visit.push_back(ColumnCell(up, cu, cv, k)); });
    });
  });
  if (over_budget) return std::nullopt;

  // A thin slab crosses each column in a cell or two, so the lookups of many columns are overlapped: each cell's
  // slot is asked of the memory a few lookups ahead of its own.
  std::vector<uint64_t> hashes(visit.size());
  for (size_t i = 0; i < visit.size(); ++i) hashes[i] = GridCellHash{}(visit[i]);
  for (size_t i = 0; i < std::min(kLookAhead, visit.size()); ++i) cells.Prefetch(hashes[i]);
  std::vector<EntityId> found = overflow;
  for (size_t i = 0; i < visit.size(); ++i) {
    if (i + kLookAhead < visit.size()) cells.Prefetch(hashes[i + kLookAhead]);
    const std::span<const EntityId> ids = cells.Find(visit[i], hashes[i]);
    found.insert(found.end(), ids.begin(), ids.end());
  }
  return found;
}

}  // namespace model::detail
