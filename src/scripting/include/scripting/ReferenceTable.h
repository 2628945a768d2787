// The numbers by which scripts name entities and drawing contexts: one slot per (model, key) while the slot is in
// use, so one entity always has one number, and every use checks the slot's model against the leased one. Slots the
// namespace never adopted are freed when an engine entry ends; adopted ones at the end of the entry after their wrapper
// was collected.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scripting {

template <typename Handle>
struct ReferenceSlot {
  // The serial of the model the handle belongs to; zero for a free slot.
  uint64_t model_key = 0;
  // The (model, key) pair that indexes the slot.
  uint64_t key = 0;
  Handle handle;
  // A wrapper object of the namespace holds the number.
  bool adopted = false;
};

template <typename Handle>
class ReferenceTable {
 public:
  // Room for `count` more slots, so that a long list of new handles does not grow the table step by step.
  // It grows at least twofold, so that many short lists cost no more than one long one.
  void Reserve(size_t count) {
    if (slots_.capacity() - slots_.size() >= count) return;
    const size_t target = std::max(slots_.size() + count, 2 * slots_.size());
    slots_.reserve(target);
    index_.reserve(target);
  }
  // The slot number of the handle: the slot in use for the (model, key) pair, else a new one, taken from the most
  // recently freed numbers first. A new slot is not adopted.
  size_t Make(uint64_t model_key, uint64_t key, const Handle& handle) {
    const auto [entry, added] = index_.try_emplace({model_key, key}, 0);
    if (!added) return entry->second;
    size_t number = slots_.size();
    if (free_.empty()) {
      slots_.push_back({model_key, key, handle, false});
    } else {
      number = free_.back();
      free_.pop_back();
      slots_[number] = {model_key, key, handle, false};
    }
    entry->second = number;
    ++in_use_;
    return number;
  }
  // Null for a number outside the table.
  const ReferenceSlot<Handle>* Find(size_t number) const { return number < slots_.size() ? &slots_[number] : nullptr; }
  size_t Size() const { return slots_.size(); }
  size_t InUse() const { return in_use_; }

  // Nothing checks that the slot is in use: a free slot adopted stays free.
  void Adopt(size_t number) {
    if (number < slots_.size()) slots_[number].adopted = true;
  }
  // The wrapper that held the number was collected: the slot is freed when the entry ends, unless a new wrapper
  // adopts it first. Called while the collector sweeps, so it only marks.
  void Disown(size_t number) {
    if (number < slots_.size()) slots_[number].adopted = false;
  }
  // A free slot or a number outside the table is left alone, so a second release does nothing. The handle stays in
  // the slot until it is reused.
  void Release(size_t number) {
    if (number >= slots_.size() || slots_[number].model_key == 0) return;
    ReferenceSlot<Handle>& slot = slots_[number];
    const auto entry = index_.find({slot.model_key, slot.key});
    if (entry != index_.end() && entry->second == number) index_.erase(entry);
    slot.model_key = 0;
    slot.adopted = false;
    free_.push_back(number);
    --in_use_;
  }
  // Frees every slot in use that no wrapper adopted.
  void ReleaseUnadopted() {
    for (size_t number = 0; number < slots_.size(); ++number) {
      if (slots_[number].model_key != 0 && !slots_[number].adopted) Release(number);
    }
  }

 private:
  std::vector<ReferenceSlot<Handle>> slots_;
  struct KeyHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& key) const {
      return static_cast<size_t>((key.first * 0x9E3779B97F4A7C15ULL) ^ key.second);
    }
  };
  std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, KeyHash> index_;
  // Freed numbers, the most recent last.
  std::vector<size_t> free_;
  size_t in_use_ = 0;
};

}  // namespace scripting
