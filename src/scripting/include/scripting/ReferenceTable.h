// The numbers by which scripts name entities and drawing contexts: one slot per (model, key) while the slot is in
// use, so one entity always has one number, and every use checks the slot's model against the leased one. Slots the
// namespace never adopted are freed when an engine entry ends; adopted ones at the end of the entry after their wrapper
// was collected.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  }
  // The slot number of the handle: the slot in use for the (model, key) pair, else a new one, taken from the most
  // recently freed numbers first. A new slot is not adopted.
  size_t Make(uint64_t model_key, uint64_t key, const Handle& handle) {
    KeyIndex& index = IndexOf(model_key);
    uint32_t& entry = index.Entry(key);
    if (entry != 0) return entry - 1;
    size_t number = slots_.size();
    if (free_.empty()) {
      slots_.push_back({model_key, key, handle, false});
    } else {
      number = free_.back();
      free_.pop_back();
      slots_[number] = {model_key, key, handle, false};
    }
    entry = static_cast<uint32_t>(number + 1);
    ++index.in_use;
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
    const auto index = std::ranges::find(indexes_, slot.model_key, &KeyIndex::model_key);
    if (index != indexes_.end()) {
      if (uint32_t* entry = index->Find(slot.key); entry != nullptr && *entry == number + 1) *entry = 0;
      if (--index->in_use == 0) indexes_.erase(index);
    }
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
  // The slot numbers of one model's keys, each stored plus one so that zero means none. Keys are the model's dense
  // record indexes, so most sit in pages of a flat table made as they are first used: a walk over a large context
  // costs an array store per element instead of a hashed node. Keys too large for a page number go to a map.
  struct KeyIndex {
    static constexpr unsigned kPageBits = 10;
    static constexpr uint64_t kPagedKeys = uint64_t{1} << 28;

    uint64_t model_key = 0;
    // The slots in use for this model; the index goes when the last is released.
    size_t in_use = 0;
    std::vector<std::unique_ptr<uint32_t[]>> pages;
    std::unordered_map<uint64_t, uint32_t> large;

    uint32_t& Entry(uint64_t key) {
      if (key >= kPagedKeys) return large[key];
      const auto page = static_cast<size_t>(key >> kPageBits);
      if (pages.size() <= page) pages.resize(page + 1);
      if (pages[page] == nullptr) pages[page] = std::make_unique<uint32_t[]>(size_t{1} << kPageBits);
      return pages[page][key & ((uint64_t{1} << kPageBits) - 1)];
    }
    uint32_t* Find(uint64_t key) {
      if (key >= kPagedKeys) {
        const auto entry = large.find(key);
        return entry == large.end() ? nullptr : &entry->second;
      }
      const auto page = static_cast<size_t>(key >> kPageBits);
      if (page >= pages.size() || pages[page] == nullptr) return nullptr;
      return &pages[page][key & ((uint64_t{1} << kPageBits) - 1)];
    }
  };

  // The model's index, made empty on first use.
  KeyIndex& IndexOf(uint64_t model_key) {
    if (last_index_ >= indexes_.size() || indexes_[last_index_].model_key != model_key) {
      const auto found = std::ranges::find(indexes_, model_key, &KeyIndex::model_key);
      last_index_ = static_cast<size_t>(found - indexes_.begin());
      if (found == indexes_.end()) indexes_.push_back({.model_key = model_key});
    }
    return indexes_[last_index_];
  }

  std::vector<ReferenceSlot<Handle>> slots_;
  // One per model with slots in use; few at a time (the open documents a console has seen).
  std::vector<KeyIndex> indexes_;
  size_t last_index_ = 0;
  // Freed numbers, the most recent last.
  std::vector<size_t> free_;
  size_t in_use_ = 0;
};

}  // namespace scripting
