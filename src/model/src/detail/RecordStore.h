// The append-only store of entity records in chunks of 1024 that never move once placed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "detail/EntityRecord.h"

namespace model::detail {

class RecordStore {
 public:
  static constexpr uint64_t kChunkShift = 10;
  static constexpr uint64_t kChunkSize = uint64_t{1} << kChunkShift;
  static constexpr uint64_t kChunkMask = kChunkSize - 1;

  RecordStore() = default;
  RecordStore(RecordStore&& other) noexcept
      : chunks_(std::move(other.chunks_)), count_(std::exchange(other.count_, 0)) {}
  RecordStore& operator=(RecordStore&& other) noexcept;
  ~RecordStore();

  // The number of records, which is also the next id.
  uint64_t Count() const { return count_; }

  // Appends a record and returns its id; allocates a new chunk when the last one is full. Never moves records.
  EntityId Append(EntityRecord record);
  // Destroys the records from the last one down to index `count`, then frees the chunks beyond.
  void Truncate(uint64_t count);
  // Raises the count to `count`, allocating the chunks it needs; the new slots hold default records until the
  // caller fills them (bulk creation fills them in parallel once every chunk exists).
  void Extend(uint64_t count);
  // Reserves room in the chunk table for `count` records.
  void Reserve(uint64_t count);

  // The record of `id`, or null when the id is none, not below the count, or its chunk slot is empty.
  const EntityRecord* Find(EntityId id) const {
    const uint64_t value = id.GetValue();
    if (value >= count_) return nullptr;  // also catches the none id
    const Chunk* chunk = chunks_[value >> kChunkShift].get();
    return chunk == nullptr ? nullptr : chunk->At(value & kChunkMask);
  }
  EntityRecord* Find(EntityId id) { return const_cast<EntityRecord*>(std::as_const(*this).Find(id)); }
  // Find, and null for a deleted record too.
  const EntityRecord* FindLive(EntityId id) const {
    const EntityRecord* record = Find(id);
    return record == nullptr || record->deleted ? nullptr : record;
  }

  // Unchecked access: the id must be below the count and its chunk present.
  const EntityRecord& operator[](EntityId id) const {
    return *chunks_[id.GetValue() >> kChunkShift]->At(id.GetValue() & kChunkMask);
  }
  EntityRecord& operator[](EntityId id) {
    return *chunks_[id.GetValue() >> kChunkShift]->At(id.GetValue() & kChunkMask);
  }

  uint64_t ChunkCount() const { return chunks_.size(); }
  uint64_t ChunkCapacity() const { return chunks_.capacity(); }

 private:
  // Room for kChunkSize records, left uninitialised: only the slots below the count hold records, so a new chunk
  // costs no pass over its memory.
  struct Chunk {
    alignas(EntityRecord) std::byte bytes[sizeof(EntityRecord) * kChunkSize];

    EntityRecord* At(uint64_t slot) { return std::launder(reinterpret_cast<EntityRecord*>(bytes)) + slot; }
    const EntityRecord* At(uint64_t slot) const {
      return std::launder(reinterpret_cast<const EntityRecord*>(bytes)) + slot;
    }
  };

  // The chunk that holds slot `count_`, allocated when missing.
  Chunk& ChunkForNext();

  std::vector<std::unique_ptr<Chunk>> chunks_;
  uint64_t count_ = 0;
};

}  // namespace model::detail
