// The grid's cell table: the cell hash, and appending and removing ids.
#include "core/detail/GridCellTable.h"

namespace model::detail {

uint64_t Fnv1a64(uint64_t value) {
  uint64_t hash = 0xCBF29CE484222325;
  for (int byte = 0; byte < 8; ++byte) {
    hash ^= (value >> (8 * byte)) & 0xFF;
    hash *= 0x100000001B3;
  }
  return hash;
}

void GridCellTable::Append(const GridCell& cell, uint64_t hash, EntityId id) {
  cells_.TryEmplace(cell, hash).first->PushBack(pool_, id);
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
