// The grid's cell table: appending and removing ids.
#include "core/detail/GridCellTable.h"

#include <algorithm>

namespace model::detail {

void GridCellTable::Append(const GridCell& cell, uint64_t hash, EntityId id) {
  const auto [ids, made] = cells_.TryEmplace(cell, hash);
  ids->PushBack(pool_, id);
  // Only a newly made cell is noted, which pairs with the NoteCellGone call when Remove empties
  // it.
  if (made) NoteCellMade(cell);
}

void GridCellTable::AppendRun(const GridCell& cell, uint64_t hash, std::span<const EntityId> ids) {
  const auto [held, made] = cells_.TryEmplace(cell, hash);
  held->Append(pool_, ids);
  if (made) NoteCellMade(cell);
}

void GridCellTable::Remove(const GridCell& cell, uint64_t hash, EntityId id) {
  IdSequence* ids = cells_.Find(cell, hash);
  if (ids == nullptr) return;
  ids->EraseAll(pool_, id);
  if (!ids->Empty()) return;
  // The ids' storage belongs to the pool, so it is handed back while the cell still holds the
  // sequence; Erase drops the cell itself.
  ids->Release(pool_);
  cells_.Erase(cell);
  NoteCellGone(cell);
}

void GridCellTable::NoteCellGone(const GridCell& cell) {
  const GridCell coarse = CoarseOf(cell);
  CoarseCells* held = coarse_.Find(coarse);
  if (held == nullptr) return;
  // Bit 70 is bit 6 of word 1. Once every word is zero the coarse cell goes too.
  const uint32_t bit = CellBit(cell);
  (*held)[bit / 64] &= ~(uint64_t{1} << (bit % 64));
  if (std::ranges::all_of(*held, [](uint64_t word) { return word == 0; })) coarse_.Erase(coarse);
}

}  // namespace model::detail
