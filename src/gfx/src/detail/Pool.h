// A pool of records addressed by 32-bit ids: the slot index in the low bits, the slot's generation in the high
// bits, so that an id goes stale once its slot is freed and never names the slot's next record.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace gfx::detail {

inline constexpr uint32_t kPoolIndexBits = 20;
inline constexpr uint32_t kPoolIndexMask = (1u << kPoolIndexBits) - 1;
inline constexpr uint32_t kPoolGenerationLimit = 1u << (32 - kPoolIndexBits);

template <typename Record>
class Pool {
 public:
  // 0 when every index is taken.
  uint32_t Add(Record record) {
    uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() <= kPoolIndexMask) {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return 0;
    }
    Slot& slot = slots_[index];
    // Generations run from 1, so no id is 0.
    slot.generation = slot.generation + 1 < kPoolGenerationLimit ? slot.generation + 1 : 1;
    slot.alive = true;
    slot.record = std::move(record);
    return (slot.generation << kPoolIndexBits) | index;
  }

  Record* Find(uint32_t id) {
    uint32_t index = id & kPoolIndexMask;
    if (id == 0 || index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    return slot.alive && slot.generation == id >> kPoolIndexBits ? &slot.record : nullptr;
  }

  void Remove(uint32_t id) {
    if (Find(id) == nullptr) return;
    uint32_t index = id & kPoolIndexMask;
    slots_[index].alive = false;
    slots_[index].record = Record{};
    // Freed slots are reused oldest first, which spreads generations over all slots.
    free_.push_back(index);
  }

  // Frees every slot; each keeps its generation, so no id given so far names a later record.
  void RemoveAll() {
    for (uint32_t index = 0; index < slots_.size(); ++index) {
      Slot& slot = slots_[index];
      if (!slot.alive) continue;
      slot.alive = false;
      slot.record = Record{};
      free_.push_back(index);
    }
  }

  template <typename Visit>
  void ForEachAlive(Visit visit) {
    for (Slot& slot : slots_) {
      if (slot.alive) visit(slot.record);
    }
  }

 private:
  struct Slot {
    uint32_t generation = 0;
    bool alive = false;
    Record record{};
  };
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace gfx::detail
