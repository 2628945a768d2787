// Spatial grid: cell blocks of boxes, registration, removal and candidate queries.
#include "core/detail/SpatialGrid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <utility>

#include "core/detail/MemoryRegions.h"
#include "foundation/cgmath/Point.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"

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

// Calls `visit` with every cell of a block, in the order i, then j, then k; an inverted block has none.
template <typename Visit>
void ForEachCell(const CellRange& block, Visit visit) {
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return;
  ForEachInRange(block.i0, block.i1, [&](int64_t i) {
    ForEachInRange(block.j0, block.j1, [&](int64_t j) {
      ForEachInRange(block.k0, block.k1, [&](int64_t k) { visit(GridCell{i, j, k}); });
    });
  });
}

// The coarse blocks that the cells of `block` lie in.
CellRange CoarseBlockOf(const CellRange& block) {
  const GridCell low = GridCellTable::CoarseOf({block.i0, block.j0, block.k0});
  const GridCell high = GridCellTable::CoarseOf({block.i1, block.j1, block.k1});
  return {low.i, low.j, low.k, high.i, high.j, high.k};
}

bool Holds(const CellRange& block, const GridCell& cell) {
  return block.i0 <= cell.i && cell.i <= block.i1 && block.j0 <= cell.j && cell.j <= block.j1 && block.k0 <= cell.k &&
         cell.k <= block.k1;
}

// Calls `visit` with each cell of `block` that the coarse blocks record as holding ids.
template <typename Visit>
void ForEachHeldCell(const GridCellTable& cells, const CellRange& block, Visit visit) {
  ForEachCell(CoarseBlockOf(block), [&](const GridCell& coarse) {
    const GridCellTable::CoarseCells* held = cells.CoarseCellsHoldingIds(coarse);
    if (held == nullptr) return;
    const GridCell first = GridCellTable::FirstCellOf(coarse);
    constexpr int kShift = GridCellTable::kCoarseShift;
    constexpr uint32_t kMask = GridCellTable::kCoarseSpan - 1;
    for (size_t word = 0; word < held->size(); ++word) {
      for (uint64_t bits = (*held)[word]; bits != 0; bits &= bits - 1) {
        const auto bit = static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
        const GridCell cell{first.i + (bit >> (2 * kShift)), first.j + ((bit >> kShift) & kMask),
                            first.k + (bit & kMask)};
        if (Holds(block, cell)) visit(cell);
      }
    }
  });
}

// Merges the ascending distinct `ids` into the ascending distinct `into`, keeping it so, without a second buffer:
// from the back, the larger of the two tails is written to the end. A long overflow list is thus copied, not sorted.
void MergeSorted(std::span<const EntityId> ids, std::vector<EntityId>& into) {
  if (ids.empty()) return;
  size_t from = into.size();
  size_t other = ids.size();
  into.resize(from + other);
  size_t to = into.size();
  while (other > 0) {
    if (from > 0 && ids[other - 1] < into[from - 1]) {
      into[--to] = into[--from];
    } else {
      into[--to] = ids[--other];
    }
  }
  // An id both in cells and on the list (a box registered again without a removal) is kept once.
  into.erase(std::unique(into.begin(), into.end()), into.end());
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

// Records the block of `id`'s box and grows the bounds; then calls `place` with each cell that is to hold the id,
// or puts the id on the overflow list when its block is too large for cells.
template <typename Place>
void Register(SpatialGrid& grid, EntityId id, const cgmath::BBox3<double>& box, Place place) {
  const CellRange block = grid.RegisteredBlock(box);
  grid.item_cells.Set(id, block);
  grid.bounds.Grow(box.min);
  grid.bounds.Grow(box.max);
  if (!IsSmall(block)) {
    // New ids are mostly the largest, so the list mostly grows at its end.
    const auto at = std::ranges::lower_bound(grid.overflow, id);
    if (at == grid.overflow.end() || *at != id) grid.overflow.insert(at, id);
    return;
  }
  ForEachCell(block, place);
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
    const auto at = std::ranges::lower_bound(grid.overflow, id);
    if (at != grid.overflow.end() && *at == id) grid.overflow.erase(at);
    return;
  }
  ForEachCell(block, place);
}

// Calls `apply` with each placement in order, the table asked for the slot of a later one first.
template <typename Apply>
void ApplyPlacements(const GridCellTable& cells, std::span<const Placement> placements, Apply apply) {
  for (size_t i = 0; i < placements.size(); ++i) {
    if (i + kLookAhead < placements.size()) cells.Prefetch(placements[i + kLookAhead].hash);
    apply(placements[i]);
  }
}

// A build's placement of an id in a cell. No member initializers: a build's placements are first written by the
// threads that fill them, not by one that clears them all.
struct BuildPlacement {
  uint64_t hash;
  int64_t i;
  int64_t j;
  int64_t k;
  uint64_t id;
};

// Marks an item whose block goes to the overflow list; a small block has at most 64 cells.
constexpr uint8_t kOverflowCount = 0xFF;

uint8_t CellCount(const CellRange& block) {
  if (!IsSmall(block)) return kOverflowCount;
  if (block.i1 < block.i0 || block.j1 < block.j0 || block.k1 < block.k0) return 0;
  return static_cast<uint8_t>(Span(block.i0, block.i1) * Span(block.j0, block.j1) * Span(block.k0, block.k1));
}

// The cell table's home slots follow the high bits of the mixed hash, whatever the table's size: a key with all the
// bits HomeSlot gives, so that placements sorted by it fill the table from its first slot to its last.
uint64_t SlotOrder(const BuildPlacement& p) {
  return GridCellTable::HomeSlot(p.hash, uint64_t{1} << 63);
}

// Placements are spread over buckets of about this many by their slot order, then each bucket is sorted.
constexpr size_t kPlacementsPerBucket = 512;
constexpr int kMaxBucketBits = 14;
// Passes over a build's items are cut into this many contiguous chunks, each counted and then placed by one thread.
constexpr size_t kBuildChunks = 32;
// Builds of fewer items stay on one thread.
constexpr size_t kParallelBuildItems = 65536;

// The placements of small blocks, in cell-table slot order; within a cell, in the order of `boxes`.
class PlacementSort {
 public:
  PlacementSort(const SpatialGrid& grid, std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes,
                std::span<const uint8_t> cell_counts)
      : grid_(grid), boxes_(boxes), cell_counts_(cell_counts) {
    size_t total = 0;
    for (const uint8_t count : cell_counts) total += count == kOverflowCount ? 0 : count;
    size_ = total;
    bucket_bits_ = std::min<int>(kMaxBucketBits, std::bit_width(total / kPlacementsPerBucket));
    chunks_ = boxes.size() < kParallelBuildItems ? 1 : kBuildChunks;
  }

  std::span<const BuildPlacement> Run() {
    const size_t buckets = size_t{1} << bucket_bits_;
    std::vector<size_t> offsets(chunks_ * buckets);
    ForEachChunk([&](size_t chunk) {
      size_t* counts = &offsets[chunk * buckets];
      ForEachPlacement(chunk, [&](const BuildPlacement& p) { ++counts[Bucket(p)]; });
    });
    // Bucket by bucket, each chunk's placements after those of the chunks before it.
    bucket_starts_.assign(buckets + 1, 0);
    size_t next = 0;
    for (size_t bucket = 0; bucket < buckets; ++bucket) {
      bucket_starts_[bucket] = next;
      for (size_t chunk = 0; chunk < chunks_; ++chunk) next += std::exchange(offsets[chunk * buckets + bucket], next);
    }
    bucket_starts_[buckets] = next;
    placements_ = std::make_unique_for_overwrite<BuildPlacement[]>(size_);
    parallel::MapPagesInParallel(placements_.get(), size_ * sizeof(BuildPlacement));
    ForEachChunk([&](size_t chunk) {
      size_t* positions = &offsets[chunk * buckets];
      ForEachPlacement(chunk, [&](const BuildPlacement& p) { placements_[positions[Bucket(p)]++] = p; });
    });
    parallel::ParallelFor(buckets, Chunked(buckets), [&](size_t begin, size_t end) {
      for (size_t bucket = begin; bucket < end; ++bucket) {
        // Stable: the ids of one cell keep the order of the boxes.
        std::stable_sort(&placements_[bucket_starts_[bucket]], &placements_[bucket_starts_[bucket + 1]],
                         [](const BuildPlacement& a, const BuildPlacement& b) {
                           const uint64_t a_order = SlotOrder(a);
                           const uint64_t b_order = SlotOrder(b);
                           return std::tie(a_order, a.i, a.j, a.k) < std::tie(b_order, b.i, b.j, b.k);
                         });
      }
    });
    return {placements_.get(), size_};
  }

 private:
  size_t Bucket(const BuildPlacement& p) const { return bucket_bits_ == 0 ? 0 : SlotOrder(p) >> (63 - bucket_bits_); }
  // The number of items below which a pass of `items` stays on the calling thread.
  size_t Chunked(size_t items) const { return chunks_ == 1 ? items + 1 : 1; }

  template <typename Body>
  void ForEachChunk(Body body) const {
    parallel::ParallelFor(chunks_, Chunked(chunks_), [&](size_t begin, size_t end) {
      for (size_t chunk = begin; chunk < end; ++chunk) body(chunk);
    });
  }

  template <typename Place>
  void ForEachPlacement(size_t chunk, Place place) const {
    const size_t begin = boxes_.size() * chunk / chunks_;
    const size_t end = boxes_.size() * (chunk + 1) / chunks_;
    for (size_t n = begin; n < end; ++n) {
      if (cell_counts_[n] == kOverflowCount) continue;
      const EntityId id = boxes_[n].first;
      ForEachCell(*grid_.item_cells.Find(id), [&](const GridCell& cell) {
        place(BuildPlacement{GridCellHash{}(cell), cell.i, cell.j, cell.k, id.GetValue()});
      });
    }
  }

  const SpatialGrid& grid_;
  std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes_;
  std::span<const uint8_t> cell_counts_;
  size_t size_ = 0;
  int bucket_bits_ = 0;
  size_t chunks_ = 1;
  std::vector<size_t> bucket_starts_;
  std::unique_ptr<BuildPlacement[]> placements_;
};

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

void SpatialGrid::Clear(uint64_t coming) {
  GridCellTable kept = std::move(cells);
  kept.Clear(coming);
  *this = SpatialGrid{};
  cells = std::move(kept);
}

double SpatialGrid::DiagonalSum(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes) {
  double sum = 0.0;
  for (const auto& [id, box] : boxes) sum += cgmath::Distance(box.min, box.max);
  return sum;
}

void SpatialGrid::FitCellSize(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> edge_boxes) {
  const double length_sum = DiagonalSum(edge_boxes);
  if (edge_boxes.empty() || !(length_sum > 0.0)) return;
  const double mean = length_sum / static_cast<double>(edge_boxes.size());
  if (std::isfinite(mean)) cell_size = mean;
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
    if (i + kLookAhead < boxes.size()) item_cells.Prefetch(boxes[i + kLookAhead].first);
    const auto& [id, box] = boxes[i];
    Register(*this, id, box, [&](const GridCell& cell) { placements.push_back({cell, GridCellHash{}(cell), id}); });
  }
  ApplyPlacements(cells, placements, [&](const Placement& p) { cells.Append(p.cell, p.hash, p.id); });
}

void SpatialGrid::Build(std::span<const std::pair<EntityId, cgmath::BBox3<double>>> boxes) {
  std::vector<EntityId> ids;
  ids.reserve(boxes.size());
  for (const auto& [id, box] : boxes) {
    ids.push_back(id);
    bounds.Grow(box.min);
    bounds.Grow(box.max);
  }
  item_cells.ClaimAll(ids);
  std::vector<uint8_t> cell_counts(boxes.size());
  parallel::ParallelFor(boxes.size(), [&](size_t begin, size_t end) {
    for (size_t n = begin; n < end; ++n) {
      const CellRange block = RegisteredBlock(boxes[n].second);
      item_cells.Claimed(boxes[n].first) = block;
      cell_counts[n] = CellCount(block);
    }
  });
  for (size_t n = 0; n < boxes.size(); ++n) {
    if (cell_counts[n] == kOverflowCount) overflow.push_back(boxes[n].first);
  }
  std::ranges::sort(overflow);
  PlacementSort sort(*this, boxes, cell_counts);
  const std::span<const BuildPlacement> placements = sort.Run();
  // Each cell's ids lie in one run of the sorted placements, so a cell takes its block once, at its final size.
  std::vector<size_t> run_starts;
  for (size_t n = 0; n < placements.size(); ++n) {
    const BuildPlacement& p = placements[n];
    if (n == 0 || !(std::tie(p.i, p.j, p.k) == std::tie(placements[n - 1].i, placements[n - 1].j, placements[n - 1].k)))
      run_starts.push_back(n);
  }
  run_starts.push_back(placements.size());
  uint64_t pooled = 0;
  for (size_t r = 0; r + 1 < run_starts.size(); ++r)
    pooled += IdSequence::PoolIdsFor(run_starts[r + 1] - run_starts[r]);
  cells.Reserve(run_starts.size() - 1);
  cells.ReservePool(pooled);
  std::vector<EntityId> run;
  for (size_t r = 0; r + 1 < run_starts.size(); ++r) {
    run.clear();
    for (size_t n = run_starts[r]; n < run_starts[r + 1]; ++n) run.push_back(EntityId{placements[n].id});
    const BuildPlacement& p = placements[run_starts[r]];
    cells.AppendRun({p.i, p.j, p.k}, p.hash, run);
  }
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
    if (i + kLookAhead < ids.size()) item_cells.Prefetch(ids[i + kLookAhead]);
    const EntityId id = ids[i];
    Unregister(*this, id, [&](const GridCell& cell) { placements.push_back({cell, GridCellHash{}(cell), id}); });
  }
  ApplyPlacements(cells, placements, [&](const Placement& p) { cells.Remove(p.cell, p.hash, p.id); });
}

bool SpatialGrid::Query(const cgmath::BBox3<double>& box, std::vector<EntityId>& found) const {
  found.clear();
  if (HasNan(box)) return false;
  CellRange block = BlockOf(box);
  // An inverted box still overlaps edges that span it, so visit its cells in order.
  if (block.i1 < block.i0) std::swap(block.i0, block.i1);
  if (block.j1 < block.j0) std::swap(block.j0, block.j1);
  if (block.k1 < block.k0) std::swap(block.k0, block.k1);
  const double visits = Span(block.k0, block.k1) * Span(block.j0, block.j1) * Span(block.i0, block.i1);
  if (visits > static_cast<double>(item_cells.Size()) + kMaxBlockCells) return false;

  // Cells are looked up in batches: the first pass hashes each cell of a batch and asks the memory for its slot, so
  // that the cache misses of a batch overlap instead of following one another.
  constexpr size_t kBatch = 16;
  std::array<GridCell, kBatch> batch;
  std::array<uint64_t, kBatch> hashes;
  size_t pending = 0;
  const auto look_up_batch = [&] {
    for (size_t n = 0; n < pending; ++n) {
      const std::span<const EntityId> ids = cells.Find(batch[n], hashes[n]);
      found.insert(found.end(), ids.begin(), ids.end());
    }
    pending = 0;
  };
  const auto look_up = [&](const GridCell& cell) {
    batch[pending] = cell;
    hashes[pending] = GridCellHash{}(cell);
    cells.Prefetch(hashes[pending]);
    if (++pending == kBatch) look_up_batch();
  };
  if (visits <= kMaxBlockCells) {
    ForEachCell(block, look_up);
  } else {
    ForEachHeldCell(cells, block, look_up);
  }
  look_up_batch();
  std::ranges::sort(found);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  MergeSorted(overflow, found);
  return true;
}

std::optional<std::vector<EntityId>> SpatialGrid::Query(const cgmath::BBox3<double>& box) const {
  std::vector<EntityId> found;
  if (!Query(box, found)) return std::nullopt;
  return found;
}

}  // namespace model::detail
