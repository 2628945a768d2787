// The append-only store of entity records in chunks of 1024 that never move once placed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"

namespace model::detail {

class RecordStore {
 public:
  static constexpr uint64_t kChunkShift = 10;
  static constexpr uint64_t kChunkSize = uint64_t{1} << kChunkShift;
  static constexpr uint64_t kChunkMask = kChunkSize - 1;

  // Room for kChunkSize records, left uninitialised when allocated so that a new chunk costs no pass over its
  // memory. In the store only the slots below the count hold records. Chunks are carved from shared regions.
  struct Chunk {
    static void* operator new(size_t bytes);
    static void operator delete(void* chunk);

    alignas(EntityRecord) std::byte bytes[sizeof(EntityRecord) * kChunkSize];

    EntityRecord* At(uint64_t slot) { return std::launder(reinterpret_cast<EntityRecord*>(bytes)) + slot; }
    const EntityRecord* At(uint64_t slot) const {
      return std::launder(reinterpret_cast<const EntityRecord*>(bytes)) + slot;
    }
  };
  // A chunk taken out of the store whole: all its slots hold records, destroyed with it.
  struct DestroyRecords {
    void operator()(Chunk* chunk) const;
  };
  using FullChunk = std::unique_ptr<Chunk, DestroyRecords>;

  RecordStore() = default;
  RecordStore(RecordStore&& other) noexcept;
  RecordStore& operator=(RecordStore&& other) noexcept;
  ~RecordStore();

  // The number of records, which is also the next id.
  uint64_t Count() const { return count_; }

  // Appends a record and returns its id; allocates a new chunk when the last one is full. Never moves records.
  EntityId Append(EntityRecord record);
  // The same for a live record made in place from its type and payload; inside a chunk it costs no call.
  EntityId Append(EntityType type, EntityPayload&& payload) {
    Chunk* chunk = (count_ & kChunkMask) != 0 ? chunks_[count_ >> kChunkShift].get() : nullptr;
    if (chunk == nullptr) chunk = &ChunkForNext();
    ::new (static_cast<void*>(chunk->At(count_ & kChunkMask))) EntityRecord(type, false, std::move(payload));
    return EntityId{count_++};
  }
  // Destroys the records from the last one down to index `count`, then frees the chunks beyond.
  void Truncate(uint64_t count);
  // Bulk creation in three steps, so that the records can be placed from several threads: make room for the
  // slots below `count`, place a record in each new slot (each slot once, any thread), then raise the count over
  // them. Records placed but never counted are dropped without being destroyed, so they must own no memory.
  void MakeRoom(uint64_t count);
  void Place(EntityId id, EntityRecord record) {
    ::new (static_cast<void*>(chunks_[id.GetValue() >> kChunkShift]->At(id.GetValue() & kChunkMask)))
        EntityRecord(std::move(record));
  }
  // A record placed and not yet counted.
  EntityRecord& Placed(EntityId id) { return *chunks_[id.GetValue() >> kChunkShift]->At(id.GetValue() & kChunkMask); }
  void RaiseCount(uint64_t count) { count_ = count; }
  // Reserves room in the chunk table for `count` records.
  void Reserve(uint64_t count);
  // Makes the chunks for the slots below `count` ahead, so that records appended up to there later are written
  // into memory at hand, and returns the stretches of their memory not yet holding records, for the caller to map
  // in from any thread. The records and the count stay as they are; chunks that hold no record go with ReleaseRoom
  // or the next Truncate, and their stretches with them.
  std::vector<std::span<std::byte>> MakeRoomAhead(uint64_t count);
  void ReleaseRoom() { Truncate(count_); }

  // Undoing a large creation takes its whole chunks out of the store and redoing it puts them back, so neither
  // moves the records one by one. While a chunk is out, the store keeps only the type of each of its records,
  // which read as deleted with the empty payload; changing one brings back a chunk of such records first.
  // Detach expects every record of the chunk below the count.
  FullChunk Detach(uint64_t chunk_index);
  // Puts a detached chunk back in place of the records now at its ids.
  void Attach(uint64_t chunk_index, FullChunk chunk);
  // The number of chunks whose records are out of the store.
  uint64_t DetachedChunkCount() const;
  // Destroys the records of a whole chunk below the count that holds them, for good, and frees it: its ids then
  // find no record. For a store whose records have been copied elsewhere and are read no more; threads may release
  // different chunks at once.
  void ReleaseChunk(uint64_t chunk_index);

  // The record of `id`, or null when the id is none, not below the count, or its chunk slot is empty.
  const EntityRecord* Find(EntityId id) const {
    const uint64_t value = id.GetValue();
    if (value >= count_) return nullptr;  // also catches the none id
    const Chunk* chunk = chunks_[value >> kChunkShift].get();
    return chunk != nullptr ? chunk->At(value & kChunkMask) : FindDetached(value);
  }
  EntityRecord* Find(EntityId id) {
    const uint64_t value = id.GetValue();
    if (value >= count_) return nullptr;
    Chunk* chunk = ChunkToChange(value >> kChunkShift);
    return chunk == nullptr ? nullptr : chunk->At(value & kChunkMask);
  }
  // Find, and null for a deleted record too.
  const EntityRecord* FindLive(EntityId id) const {
    const EntityRecord* record = Find(id);
    return record == nullptr || record->deleted ? nullptr : record;
  }

  // Unchecked access: the id must be below the count and its chunk present.
  const EntityRecord& operator[](EntityId id) const { return *Find(id); }
  EntityRecord& operator[](EntityId id) {
    return *ChunkToChange(id.GetValue() >> kChunkShift)->At(id.GetValue() & kChunkMask);
  }

  uint64_t ChunkCount() const { return chunks_.size(); }
  uint64_t ChunkCapacity() const { return chunks_.capacity(); }

 private:
  using Types = std::array<EntityType, kChunkSize>;

  // The chunk that holds slot `count_`, allocated when missing.
  Chunk& ChunkForNext();
  // The chunk, brought back first when its records are out of the store; null when the slot is empty.
  Chunk* ChunkToChange(uint64_t chunk_index) {
    Chunk* chunk = chunks_[chunk_index].get();
    return chunk != nullptr ? chunk : BringBack(chunk_index);
  }
  Chunk* BringBack(uint64_t chunk_index);
  const EntityRecord* FindDetached(uint64_t id) const;
  // Destroys the records of the chunk's slots from `first` up to the count or the chunk's end.
  void DestroyFrom(uint64_t chunk_index, uint64_t first);

  std::vector<std::unique_ptr<Chunk>> chunks_;
  // Per chunk index, the types of the records of a detached chunk; shorter than chunks_ or null elsewhere.
  std::vector<std::unique_ptr<Types>> detached_;
  uint64_t count_ = 0;
};

}  // namespace model::detail
