// Finding and filing the entries an archive's slot numbers name.
#include "legacy/detail/SlotTable.h"

#include <stdexcept>
#include <utility>

namespace openskp {

SlotEntry* SlotTable::find_apart(uint64_t slot) {
  if (sparse_.empty()) return nullptr;
  const auto found = sparse_.find(slot);
  return found == sparse_.end() ? nullptr : &found->second;
}

SlotEntry& SlotTable::file_apart(uint64_t slot) {
  if (slot >= base_ && slot - base_ == dense_.size()) {
    // An entry filed out of turn under this number moves over, so that each slot has one entry.
    SlotEntry& entry = dense_.emplace_back();
    if (sparse_.empty()) return entry;
    if (const auto earlier = sparse_.find(slot); earlier != sparse_.end()) {
      entry = earlier->second;
      sparse_.erase(earlier);
    }
    return entry;
  }
  return sparse_[slot];
}

const SlotEntry& SlotTable::at(uint64_t slot) const {
  const SlotEntry* entry = find(slot);
  if (!entry) throw std::out_of_range("no entry in this legacy slot");
  return *entry;
}

}  // namespace openskp
