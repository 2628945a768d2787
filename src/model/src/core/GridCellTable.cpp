// The grid's cell table: appending and removing ids.
#include "core/detail/GridCellTable.h"

namespace model::detail {

void GridCellTable::Append(const GridCell& cell, uint64_t hash, EntityId id) {
  cells_.TryEmplace(cell, hash).first->PushBack(pool_, id);
}

void GridCellTable::AppendRun(const GridCell& cell, uint64_t hash, std::span<const EntityId> ids) {
  cells_.TryEmplace(cell, hash).first->Append(pool_, ids);
}

void GridCellTable::Remove(const GridCell& cell, uint64_t hash, EntityId id) {
  IdSequence* ids = cells_.Find(cell, hash);
  if (ids == nullptr) return;
  ids->EraseAll(pool_, id);
  if (!ids->Empty()) return;
  ids->Release(pool_);
  cells_.Erase(cell);
}

}  // namespace model::detail
