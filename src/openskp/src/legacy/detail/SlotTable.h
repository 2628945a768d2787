// The entries that an archive's slot numbers name. Numbers from the archive's base on are handed out one after another
// as declarations and objects are read, so they live in a vector; the few below it (classes a reference expects before
// the model data declares them) or set out of turn live in a map.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "legacy/detail/LegacyRecords.h"
#include "legacy/detail/StableStore.h"

namespace openskp {

class SlotTable {
 public:
  explicit SlotTable(uint64_t base = 0) : base_(base) {}

  // The entry of the slot; null when nothing was filed there. The numbers handed out in turn are found inline: the
  // walk looks one up at nearly every reference.
  SlotEntry* find(uint64_t slot) {
    if (slot >= base_ && slot - base_ < dense_.size()) return &dense_[slot - base_];
    return find_apart(slot);
  }
  const SlotEntry* find(uint64_t slot) const { return const_cast<SlotTable&>(*this).find(slot); }
  // The entry of the slot, made empty when there was none.
  SlotEntry& operator[](uint64_t slot) {
    if (slot >= base_ && slot - base_ < dense_.size()) return dense_[slot - base_];
    return file_apart(slot);
  }
  // The entry of the slot; none throws std::out_of_range.
  const SlotEntry& at(uint64_t slot) const;

  // Calls visit(slot, entry) for every entry.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (uint64_t i = 0; i < dense_.size(); ++i) visit(base_ + i, dense_[i]);
    for (const auto& [slot, entry] : sparse_) visit(slot, entry);
  }

 private:
  SlotEntry* find_apart(uint64_t slot);
  SlotEntry& file_apart(uint64_t slot);

  uint64_t base_;
  StableStore<SlotEntry> dense_;  // the slots base_, base_ + 1, ...
  std::unordered_map<uint64_t, SlotEntry> sparse_;
};

}  // namespace openskp
