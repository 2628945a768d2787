// The spatial grid's cells: a flat hash table from a cell to the ids registered in it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Id.h"

namespace model::detail {

// FNV-1a over the eight bytes of a value, least significant byte first.
uint64_t Fnv1a64(uint64_t value);

inline constexpr uint64_t kGoldenRatio64 = 0x9E3779B97F4A7C15;

struct GridCell {
  int64_t i = 0;
  int64_t j = 0;
  int64_t k = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct GridCellHash {
  uint64_t operator()(const GridCell& cell) const noexcept {
    return ((Fnv1a64(static_cast<uint64_t>(cell.i)) * kGoldenRatio64 ^ Fnv1a64(static_cast<uint64_t>(cell.j))) *
            kGoldenRatio64) ^
           Fnv1a64(static_cast<uint64_t>(cell.k));
  }
};

// Open addressing with linear probing over a power-of-two number of slots, at most three quarters full. A box
// query looks up every cell of its block, so a lookup must cost one probe into one array rather than a walk
// through separately allocated nodes. Only cells holding at least one id are present.
class GridCellTable {
 public:
  // The ids registered in the cell, in insertion order; null when there are none. `hash` is the cell's hash.
  const std::vector<EntityId>* Find(const GridCell& cell, uint64_t hash) const;
  // Asks the memory for the slot where a lookup of `hash` starts, so that lookups that follow overlap their misses.
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  // Appends `id` to the cell's ids, making the cell when it has none.
  void Append(const GridCell& cell, EntityId id);
  // Removes every occurrence of `id` from the cell; a cell left without ids is removed.
  void Remove(const GridCell& cell, EntityId id);

  // The number of cells holding ids.
  uint64_t Size() const { return size_; }
  // Makes room for `cells` cells without growing again.
  void Reserve(uint64_t cells);

 private:
  // A slot is free while its ids are empty; the hash is kept so that probing and moving slots never rehash.
  struct Slot {
    uint64_t hash = 0;
    GridCell cell;
    std::vector<EntityId> ids;
  };

  // The slot holding the cell, or the free slot that ends its probe sequence.
  uint64_t Probe(const GridCell& cell, uint64_t hash) const;
  void Rehash(uint64_t slot_count);

  std::vector<Slot> slots_;
  uint64_t size_ = 0;
};

}  // namespace model::detail
