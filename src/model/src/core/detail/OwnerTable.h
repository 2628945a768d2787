// The owner table: per entity id, the drawing context whose lists 1 to 10 hold the entity.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/detail/MemoryRegions.h"

namespace model::detail {

// The owner-table value of an entity that no context holds.
inline constexpr uint64_t kNoContext = ~uint64_t{0};

// Reads and resizes like a sequence of u64 context indices. A context index is kept in 32 bits, four bytes per
// record: a model's contexts are far fewer than 2^32 - 1, each costing hundreds of bytes.
class OwnerTable {
 public:
  uint64_t size() const { return owners_.size(); }
  bool empty() const { return owners_.empty(); }
  uint64_t operator[](uint64_t id) const { return Widen(owners_[id]); }

  void Set(uint64_t id, uint64_t context) { owners_[id] = Narrow(context); }
  // New slots hold `context`; a large growth is written from several threads.
  void resize(uint64_t size, uint64_t context = kNoContext) { ResizeFilledInParallel(owners_, size, Narrow(context)); }
  void assign(uint64_t size, uint64_t context) {
    owners_.clear();
    ResizeFilledInParallel(owners_, size, Narrow(context));
  }
  // Grows to `size` with unowned slots; appending one slot at a time, as record creation does, stays inline.
  void GrowTo(uint64_t size) {
    while (owners_.size() < size) owners_.push_back(kNone);
  }
  void clear() { owners_.clear(); }
  // Room for the table to grow to `size` without moving, and the bytes of its room not yet holding slots.
  void Reserve(uint64_t size) { owners_.reserve(size); }
  std::span<std::byte> Room() {
    return std::as_writable_bytes(std::span(owners_.data() + owners_.size(), owners_.capacity() - owners_.size()));
  }
  // Sets the owner of `id` to `context` unless it has one, and returns the owner it had (kNoContext for none). Safe
  // from several threads when no two of them claim one id for different contexts.
  uint64_t Claim(uint64_t id, uint64_t context) {
    const std::atomic_ref<uint32_t> slot(owners_[id]);
    const uint32_t held = slot.load(std::memory_order_relaxed);
    if (held == kNone) slot.store(Narrow(context), std::memory_order_relaxed);
    return Widen(held);
  }

 private:
  static constexpr uint32_t kNone = ~uint32_t{0};
  static uint32_t Narrow(uint64_t context) { return context == kNoContext ? kNone : static_cast<uint32_t>(context); }
  static uint64_t Widen(uint32_t context) { return context == kNone ? kNoContext : context; }

  UnsetVector<uint32_t> owners_;
};

}  // namespace model::detail
