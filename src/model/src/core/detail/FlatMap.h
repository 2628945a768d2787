// A hash map that keeps its entries in one array (open addressing), so that a lookup costs a probe into that array
// rather than a walk through separately allocated nodes, and an entry costs no allocation of its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/detail/MemoryRegions.h"

namespace model::detail {

// Linear probing over a power-of-two number of slots (at least 16), at most seven eighths full. Each slot has a control
// byte: zero when free, else a marker bit with seven bits of the key's hash, so a probe reads the bytes and compares a
// key only where the bits match. Erasing shifts the rest of the probe run back, leaving no tombstones. Keys and
// values must be default-constructible; a free slot holds default values. Pointers to values stay valid until the
// next insertion or erasure.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class FlatMap {
 public:
  uint64_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // The hash of a key as the map uses it, for Find and Prefetch with a precomputed hash.
  static uint64_t HashOf(const Key& key) { return Hash{}(key); }
  // The slot where a lookup of `hash` starts in a table of `slot_count` slots (a power of two).
  static uint64_t HomeSlot(uint64_t hash, uint64_t slot_count) {
    return Mix(hash) >> (64 - std::countr_zero(slot_count));
  }
  // The number of slots, a power of two from 16 up; 0 before the first insertion.
  uint64_t SlotCount() const { return slots_.size(); }

  Value* Find(const Key& key) { return Find(key, HashOf(key)); }
  const Value* Find(const Key& key) const { return Find(key, HashOf(key)); }
  Value* Find(const Key& key, uint64_t hash) { return const_cast<Value*>(std::as_const(*this).Find(key, hash)); }
  const Value* Find(const Key& key, uint64_t hash) const {
    if (size_ == 0) return nullptr;
    const uint64_t slot = Probe(key, hash);
    return control_[slot] == 0 ? nullptr : &slots_[slot].value;
  }
  // Asks the memory for the slot where a lookup of `hash` starts, so that lookups that follow overlap their misses.
  void Prefetch(uint64_t hash) const {
    if (slots_.empty()) return;
    const uint64_t slot = Home(Mix(hash));
    __builtin_prefetch(&control_[slot]);
    __builtin_prefetch(&slots_[slot]);
  }

  // The value of `key`, default-constructed when the key is new; `inserted` tells which.
  std::pair<Value*, bool> TryEmplace(const Key& key) { return TryEmplace(key, HashOf(key)); }
  // As above, with the key's hash (HashOf) computed by the caller.
  std::pair<Value*, bool> TryEmplace(const Key& key, uint64_t hash) {
    Reserve(size_ + 1);
    const uint64_t slot = Probe(key, hash);
    if (control_[slot] != 0) return {&slots_[slot].value, false};
    control_[slot] = Tag(Mix(hash));
    slots_[slot].key = key;
    ++size_;
    return {&slots_[slot].value, true};
  }
  Value& operator[](const Key& key) { return *TryEmplace(key).first; }

  // Removes the key's entry; false when there was none.
  bool Erase(const Key& key) {
    if (size_ == 0) return false;
    uint64_t hole = Probe(key, HashOf(key));
    if (control_[hole] == 0) return false;
    --size_;
    // Shift later slots of the probe run back into the hole, unless that would move one before its home slot.
    const uint64_t mask = slots_.size() - 1;
    for (uint64_t slot = (hole + 1) & mask; control_[slot] != 0; slot = (slot + 1) & mask) {
      const uint64_t home = Home(Mix(HashOf(slots_[slot].key)));
      const bool stays = hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
      if (stays) continue;
      control_[hole] = control_[slot];
      slots_[hole] = std::move(slots_[slot]);
      hole = slot;
    }
    control_[hole] = 0;
    slots_[hole] = Slot{};
    return true;
  }

  // Removes every entry. The room stays unless the last fill (the most entries held or reserved since the previous
  // Clear) needed a quarter of it or less: an index rebuilt whole fills a table of about its old size again, and
  // rewriting memory already touched costs far less than taking fresh memory. A table left large by one huge fill
  // shrinks to what the last fill needed, so that later clears and walks cost what their entries cost; fills that
  // differ by half never move the table.
  void Clear() {
    const uint64_t needed = SlotsFor(std::exchange(fill_, 0));
    if (needed <= slots_.size() / 4) {
      control_ = std::vector<uint8_t>(needed, 0);
      slots_ = {};
      ResizeMappedInParallel(slots_, needed, Slot{});
    } else if (size_ != 0) {
      std::ranges::fill(control_, uint8_t{0});
      for (Slot& slot : slots_) slot = Slot{};
    }
    size_ = 0;
  }
  // As Clear, for a fill of about `coming` entries: the room stays only if that fill needs more than a quarter of it,
  // so that an index emptied by a rollback stops paying for what it held before.
  void Clear(uint64_t coming) {
    fill_ = std::min(fill_, coming);
    Clear();
  }

  // Makes room for `count` entries without growing again.
  void Reserve(uint64_t count) {
    fill_ = std::max(fill_, count);
    const uint64_t needed = SlotsFor(count);
    if (needed > slots_.size()) Rehash(needed);
  }

  // Calls `visit` with each key and value, in no particular order.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (uint64_t slot = 0; slot < slots_.size(); ++slot) {
      if (control_[slot] != 0) visit(slots_[slot].key, slots_[slot].value);
    }
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
  };

  // The slots that hold `count` entries at most seven eighths full.
  static uint64_t SlotsFor(uint64_t count) { return std::bit_ceil(std::max<uint64_t>(16, count + count / 7 + 1)); }

  // Spreads the hash over all bits, so that hashes differing only in their high bits still find distinct slots.
  static uint64_t Mix(uint64_t hash) { return hash * 0x9E3779B97F4A7C15; }
  static uint8_t Tag(uint64_t mixed) { return static_cast<uint8_t>(mixed) | 0x80; }
  uint64_t Home(uint64_t mixed) const { return mixed >> (64 - std::countr_zero(slots_.size())); }

  // The slot holding the key, or the free slot that ends its probe run. Expects at least one free slot.
  uint64_t Probe(const Key& key, uint64_t hash) const {
    const uint64_t mixed = Mix(hash);
    const uint8_t tag = Tag(mixed);
    const uint64_t mask = slots_.size() - 1;
    for (uint64_t slot = Home(mixed);; slot = (slot + 1) & mask) {
      const uint8_t control = control_[slot];
      if (control == 0 || (control == tag && slots_[slot].key == key)) return slot;
    }
  }

  void Rehash(uint64_t slot_count) {
    std::vector<uint8_t> old_control = std::exchange(control_, std::vector<uint8_t>(slot_count, 0));
    std::vector<Slot> old_slots = std::exchange(slots_, {});
    // A large table's pages are mapped in on several threads first: one thread faulting them in one by one costs
    // more than filling them.
    ResizeMappedInParallel(slots_, slot_count, Slot{});
    const uint64_t mask = slot_count - 1;
    for (uint64_t i = 0; i < old_slots.size(); ++i) {
      if (old_control[i] == 0) continue;
      uint64_t slot = Home(Mix(HashOf(old_slots[i].key)));
      while (control_[slot] != 0) slot = (slot + 1) & mask;
      control_[slot] = old_control[i];
      slots_[slot] = std::move(old_slots[i]);
    }
  }

  std::vector<uint8_t> control_;
  std::vector<Slot> slots_;
  uint64_t size_ = 0;
  uint64_t fill_ = 0;  // the most entries held or reserved since the last Clear
};

}  // namespace model::detail
