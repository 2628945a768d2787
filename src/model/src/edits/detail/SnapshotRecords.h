// The records of an entity snapshot by slot: copied into an array of their own, or a whole record store taken out of
// a model made only to be captured, whose slots follow its ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/RecordStore.h"

namespace model::detail {

class SnapshotRecords {
 public:
  SnapshotRecords() = default;
  // The store's records `base` to `base + count` (all below its count) as slots 0 to `count`; the store's other
  // records stay with it, unread.
  SnapshotRecords(RecordStore store, uint64_t base, size_t count)
      : store_(std::move(store)), base_(base), taken_count_(count) {}

  bool TakenWhole() const { return taken_count_ != 0; }
  size_t size() const { return TakenWhole() ? taken_count_ : copied_.size(); }

  // For records taken whole: the store id that holds `slot`.
  uint64_t StoreIdOf(size_t slot) const { return base_ + slot; }
  // For records taken whole: gives back the store's chunks that hold only slots of [begin, end), records copied
  // elsewhere that nothing reads again. Their slots then hold no record; threads may release disjoint ranges.
  void ReleaseWholeChunks(size_t begin, size_t end) {
    const uint64_t first = (base_ + begin + RecordStore::kChunkMask) >> RecordStore::kChunkShift;
    const uint64_t last = (base_ + end) >> RecordStore::kChunkShift;
    for (uint64_t chunk = first; chunk < last; ++chunk) store_.ReleaseChunk(chunk);
  }

  // The copied array, for a snapshot that copies its records.
  std::vector<EntityRecord>& Copied() { return copied_; }

  EntityRecord& operator[](size_t slot) { return TakenWhole() ? store_[EntityId(base_ + slot)] : copied_[slot]; }
  const EntityRecord& operator[](size_t slot) const {
    return TakenWhole() ? store_[EntityId(base_ + slot)] : copied_[slot];
  }

  friend bool operator==(const SnapshotRecords& a, const SnapshotRecords& b) {
    if (a.size() != b.size()) return false;
    for (size_t slot = 0; slot < a.size(); ++slot) {
      if (!(a[slot] == b[slot])) return false;
    }
    return true;
  }

 private:
  std::vector<EntityRecord> copied_;
  RecordStore store_;
  uint64_t base_ = 0;
  size_t taken_count_ = 0;
};

}  // namespace model::detail
