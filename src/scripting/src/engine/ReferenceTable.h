// The numbers by which scripts name entities and drawing contexts: one slot per (model, key) while the slot is in
// use, so one entity always has one number, and every use checks the slot's model against the leased one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace scripting::detail {

template <typename Handle>
struct ReferenceSlot {
  // The serial of the model the handle belongs to; zero for a free slot.
  uint64_t model_key = 0;
  Handle handle;
};

template <typename Handle>
class ReferenceTable {
 public:
  // The slot number of the handle, made the first time the (model, key) pair is seen.
  size_t Make(uint64_t model_key, uint64_t key, const Handle& handle) {
    const auto [entry, added] = index_.try_emplace({model_key, key}, slots_.size());
    if (added) slots_.push_back({model_key, handle});
    return entry->second;
  }
  // Null for a number outside the table.
  const ReferenceSlot<Handle>* Find(size_t number) const { return number < slots_.size() ? &slots_[number] : nullptr; }
  size_t Size() const { return slots_.size(); }

 private:
  std::vector<ReferenceSlot<Handle>> slots_;
  std::map<std::pair<uint64_t, uint64_t>, size_t> index_;
};

}  // namespace scripting::detail
