// The records a journal created, held while an undo has taken them out of the model.
#pragma once

#include <cstdint>
#include <vector>

#include "core/detail/RecordStore.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {

// In id order: the records of the partly covered chunk at the start one by one, then whole chunks as they left
// the store, then the records of the partly covered chunk at the end. Only records are counted: `capacity` is
// the room for single records plus the whole chunks' records, for the history's byte estimate.
class CreatedRecords {
 public:
  CreatedRecords() = default;
  CreatedRecords(const CreatedRecords& other);
  CreatedRecords(CreatedRecords&&) noexcept = default;
  CreatedRecords& operator=(const CreatedRecords& other);
  CreatedRecords& operator=(CreatedRecords&&) noexcept = default;
  ~CreatedRecords() = default;

  uint64_t size() const { return singles_.size() + chunks_.size() * RecordStore::kChunkSize; }
  bool empty() const { return size() == 0; }
  uint64_t capacity() const { return singles_.capacity() + chunks_.size() * RecordStore::kChunkSize; }
  void reserve(uint64_t singles) { singles_.reserve(singles); }

  // Appends one record after those held (before the whole chunks while there are none, else after them).
  void push_back(EntityRecord record);
  EntityRecord& emplace_back(EntityType type, bool deleted, EntityPayload payload);
  // Appends a whole chunk after the whole chunks held.
  void AppendChunk(RecordStore::FullChunk chunk);

  // The single records (those before the whole chunks, then those after) and the whole chunks, each in id order.
  std::vector<EntityRecord>& Singles() { return singles_; }
  std::vector<RecordStore::FullChunk>& Chunks() { return chunks_; }

  // Calls `visit` with every record, in id order.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    for (uint64_t part = 0; part < PartCount(); ++part) ForEachInPart(part, visit);
  }
  // The records in parts that may be visited from different threads at once, each part in id order and the parts
  // in turn: the single records before the whole chunks, each whole chunk, then the single records after.
  uint64_t PartCount() const { return chunks_.size() + 2; }
  template <typename Visit>
  void ForEachInPart(uint64_t part, const Visit& visit) const {
    if (part == 0) {
      for (uint64_t i = 0; i < singles_before_; ++i) visit(singles_[i]);
    } else if (part <= chunks_.size()) {
      const RecordStore::Chunk& chunk = *chunks_[part - 1];
      for (uint64_t slot = 0; slot < RecordStore::kChunkSize; ++slot) visit(*chunk.At(slot));
    } else {
      for (uint64_t i = singles_before_; i < singles_.size(); ++i) visit(singles_[i]);
    }
  }

  // Calls visit(part, record) for every record, the parts on several threads: an undone creation holds a million.
  template <typename Visit>
  void ForEachInParallel(const Visit& visit) const {
    parallel::ParallelFor(PartCount(), 8, [&](size_t first, size_t last) {
      for (size_t part = first; part < last; ++part) {
        ForEachInPart(part, [&](const EntityRecord& record) { visit(part, record); });
      }
    });
  }

  // Destroys the records and frees their storage.
  void Release();

 private:
  std::vector<EntityRecord> singles_;
  uint64_t singles_before_ = 0;  // the single records that precede the chunks
  std::vector<RecordStore::FullChunk> chunks_;
};

}  // namespace model::detail
