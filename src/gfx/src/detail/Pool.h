// A pool of records addressed by 32-bit ids: the slot index in the low bits, the slot's generation in the high
// bits, so that an id goes stale once its slot is freed and never names the slot's next record. A slot whose last
// generation is freed retires for good rather than starting its generations over.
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
  // 0 when every index is taken or retired.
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
    ++slot.generation;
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
    Free(id & kPoolIndexMask);
  }

  // Frees every slot; each keeps its generation, so no id given so far names a later record.
  void RemoveAll() {
    for (uint32_t index = 0; index < slots_.size(); ++index) {
      if (slots_[index].alive) Free(index);
    }
  }

  template <typename Visit>
  void ForEachAlive(Visit visit) {
    for (Slot& slot : slots_) {
      if (slot.alive) visit(slot.record);
    }
  }

 private:
  void Free(uint32_t index) {
    Slot& slot = slots_[index];
    slot.alive = false;
    slot.record = Record{};
    // Freed slots are reused oldest first, which spreads generations over all slots. One at its last generation
    // retires, so that its ids never come round again.
    if (slot.generation + 1 < kPoolGenerationLimit) free_.push_back(index);
  }

  struct Slot {
    uint32_t generation = 0;
    bool alive = false;
    Record record{};
  };
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace gfx::detail
