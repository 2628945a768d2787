// The grid's cell table: probing, appending and removing ids, and growing.
#include "detail/GridCellTable.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace model::detail {

uint64_t Fnv1a64(uint64_t value) {
  uint64_t hash = 0xCBF29CE484222325;
  for (int byte = 0; byte < 8; ++byte) {
    hash ^= (value >> (8 * byte)) & 0xFF;
    hash *= 0x100000001B3;
  }
  return hash;
}

uint64_t GridCellTable::Probe(const GridCell& cell, uint64_t hash) const {
  const uint64_t mask = slots_.size() - 1;
  for (uint64_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& probed = slots_[slot];
    if (probed.ids.empty() || (probed.hash == hash && probed.cell == cell)) return slot;
  }
}

const std::vector<EntityId>* GridCellTable::Find(const GridCell& cell, uint64_t hash) const {
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[Probe(cell, hash)];
  return slot.ids.empty() ? nullptr : &slot.ids;
}

void GridCellTable::Append(const GridCell& cell, EntityId id) {
  Reserve(size_ + 1);
  const uint64_t hash = GridCellHash{}(cell);
  Slot& slot = slots_[Probe(cell, hash)];
  if (slot.ids.empty()) {
    slot.hash = hash;
    slot.cell = cell;
    ++size_;
  }
  slot.ids.push_back(id);
}

void GridCellTable::Remove(const GridCell& cell, EntityId id) {
  if (size_ == 0) return;
  uint64_t hole = Probe(cell, GridCellHash{}(cell));
  std::vector<EntityId>& ids = slots_[hole].ids;
  if (ids.empty()) return;
  std::erase(ids, id);
  if (!ids.empty()) return;
  --size_;
  // Shift later slots of the probe run back into the hole, unless that would move one before its home slot.
  const uint64_t mask = slots_.size() - 1;
  for (uint64_t slot = (hole + 1) & mask; !slots_[slot].ids.empty(); slot = (slot + 1) & mask) {
    const uint64_t home = slots_[slot].hash & mask;
    const bool stays = hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
    if (stays) continue;
    slots_[hole] = std::move(slots_[slot]);
    slots_[slot].ids.clear();
    hole = slot;
  }
}

void GridCellTable::Reserve(uint64_t cells) {
  // At most three quarters full, so that every probe run ends at a free slot soon.
  const uint64_t needed = std::bit_ceil(std::max<uint64_t>(16, cells + cells / 3 + 1));
  if (needed > slots_.size()) Rehash(needed);
}

void GridCellTable::Rehash(uint64_t slot_count) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slot_count));
  for (Slot& slot : old) {
    if (!slot.ids.empty()) slots_[Probe(slot.cell, slot.hash)] = std::move(slot);
  }
}

}  // namespace model::detail
