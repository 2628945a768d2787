// The spatial grid's cells: a flat hash table from a cell to the ids registered in it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/detail/FlatMap.h"
#include "core/detail/IdPool.h"
#include "model/Id.h"

namespace model::detail {

// FNV-1a over the eight bytes of a value, least significant byte first. Inline: every cell lookup hashes three.
inline uint64_t Fnv1a64(uint64_t value) {
  uint64_t hash = 0xCBF29CE484222325;
  for (int byte = 0; byte < 8; ++byte) {
    hash ^= (value >> (8 * byte)) & 0xFF;
    hash *= 0x100000001B3;
  }
  return hash;
}

inline constexpr uint64_t kGoldenRatio64 = 0x9E3779B97F4A7C15;

struct GridCell {
  int64_t i = 0;
  int64_t j = 0;
  int64_t k = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct GridCellHash {
  uint64_t operator()(const GridCell& cell) const noexcept {
    return ((Fnv1a64(static_cast<uint64_t>(cell.i)) * kGoldenRatio64 ^ Fnv1a64(static_cast<uint64_t>(cell.j))) *
            kGoldenRatio64) ^
           Fnv1a64(static_cast<uint64_t>(cell.k));
  }
};

// A cheaper hash for the coarse blocks' table, which no stored or compared value depends on: a product per
// coordinate, spread further by the table's own mixing.
struct CoarseCellHash {
  uint64_t operator()(const GridCell& cell) const noexcept {
    return static_cast<uint64_t>(cell.i) * kGoldenRatio64 ^ static_cast<uint64_t>(cell.j) * 0xC2B2AE3D27D4EB4F ^
           static_cast<uint64_t>(cell.k) * 0x165667B19E3779F9;
  }
};

// The cells holding at least one id, in a flat hash table, with the ids of each cell inline or in a pool that
// all cells share. A box query looks up the cells of its block, so a lookup costs one probe into one array. Beside
// them, which cells hold ids in each coarse block of 8 x 8 x 8 cells, one bit a cell, so that a query passes over
// an empty region a coarse block at a time and probes only cells that hold ids, instead of probing a large table
// once per cell.
class GridCellTable {
 public:
  // A coarse block spans 2^kCoarseShift cells along each axis.
  static constexpr int kCoarseShift = 3;
  static constexpr int64_t kCoarseSpan = int64_t{1} << kCoarseShift;
  // One bit for each cell of a coarse block, at CellBit.
  using CoarseCells = std::array<uint64_t, kCoarseSpan * kCoarseSpan * kCoarseSpan / 64>;

  // The coarse block holding `cell`, numbered as cells are (the shift rounds toward negative infinity).
  static GridCell CoarseOf(const GridCell& cell) {
    return {cell.i >> kCoarseShift, cell.j >> kCoarseShift, cell.k >> kCoarseShift};
  }
  // The first cell of a coarse block. Shifting a coarse number back cannot overflow.
  static GridCell FirstCellOf(const GridCell& coarse) {
    const auto first = [](int64_t c) { return static_cast<int64_t>(static_cast<uint64_t>(c) << kCoarseShift); };
    return {first(coarse.i), first(coarse.j), first(coarse.k)};
  }
  // The bit of a cell within its coarse block: i, then j, then k, each kCoarseShift bits.
  static uint32_t CellBit(const GridCell& cell) {
    constexpr int64_t kMask = kCoarseSpan - 1;
    return static_cast<uint32_t>(((cell.i & kMask) << (2 * kCoarseShift)) | ((cell.j & kMask) << kCoarseShift) |
                                 (cell.k & kMask));
  }
  // The cells holding ids in the coarse block; nothing when none does.
  const CoarseCells* CoarseCellsHoldingIds(const GridCell& coarse) const { return coarse_.Find(coarse); }

  // The ids registered in the cell, in insertion order; empty when there are none. `hash` is the cell's hash.
  std::span<const EntityId> Find(const GridCell& cell, uint64_t hash) const {
    const IdSequence* ids = cells_.Find(cell, hash);
    return ids == nullptr ? std::span<const EntityId>() : ids->View(pool_);
  }
  // Asks the memory for the slot where a lookup of `hash` starts, so that lookups that follow overlap their misses.
  void Prefetch(uint64_t hash) const { cells_.Prefetch(hash); }
  // Appends `id` to the cell's ids, making the cell when it has none.
  void Append(const GridCell& cell, EntityId id) { Append(cell, GridCellHash{}(cell), id); }
  // As above, with the cell's hash computed by the caller.
  void Append(const GridCell& cell, uint64_t hash, EntityId id);
  // Appends the ids in order, with one growth of the cell's block.
  void AppendRun(const GridCell& cell, uint64_t hash, std::span<const EntityId> ids);
  // Removes every occurrence of `id` from the cell; a cell left without ids is removed.
  void Remove(const GridCell& cell, EntityId id) { Remove(cell, GridCellHash{}(cell), id); }
  // As above, with the cell's hash computed by the caller.
  void Remove(const GridCell& cell, uint64_t hash, EntityId id);

  // Forgets every cell, keeping the room of the table and the pool for a fill of about `coming` cells as
  // FlatMap::Clear does.
  void Clear(uint64_t coming) {
    cells_.Clear(coming);
    pool_.Clear();
    coarse_.Clear(coming);
  }
  // The number of cells holding ids.
  uint64_t Size() const { return cells_.Size(); }
  // Makes room for `cells` cells without growing again.
  void Reserve(uint64_t cells) { cells_.Reserve(cells); }
  // Makes room for `ids` ids beyond those that cells hold inline.
  void ReservePool(uint64_t ids) { pool_.Reserve(ids); }
  // The slot where a lookup of `hash` starts in a table of `slot_count` slots.
  static uint64_t HomeSlot(uint64_t hash, uint64_t slot_count) { return Cells::HomeSlot(hash, slot_count); }

 private:
  using Cells = FlatMap<GridCell, IdSequence, GridCellHash>;

  // Marks a cell that came to hold ids, or clears one that no longer does.
  void NoteCellMade(const GridCell& cell) {
    const uint32_t bit = CellBit(cell);
    coarse_[CoarseOf(cell)][bit / 64] |= uint64_t{1} << (bit % 64);
  }
  void NoteCellGone(const GridCell& cell);

  Cells cells_;
  IdPool pool_;
  FlatMap<GridCell, CoarseCells, CoarseCellHash> coarse_;  // present for each coarse block holding ids
};

}  // namespace model::detail
