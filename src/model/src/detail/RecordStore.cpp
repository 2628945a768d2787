// Record store: appending in fixed chunks and truncation from the end.
#include "detail/RecordStore.h"

namespace model::detail {

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
  if (this != &other) {
    // Chunks hold raw bytes, so freeing one runs no record destructors; the old records must be
    // destroyed before their table is replaced.
    Truncate(0);
    chunks_ = std::move(other.chunks_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

RecordStore::~RecordStore() {
  Truncate(0);
}

RecordStore::Chunk& RecordStore::ChunkForNext() {
  const uint64_t chunk_index = count_ >> kChunkShift;
  if (chunk_index == chunks_.size()) chunks_.emplace_back();
  // Default-initialised on purpose: the bytes stay untouched until a record is placed in them.
  if (chunks_[chunk_index] == nullptr) chunks_[chunk_index].reset(new Chunk);
  return *chunks_[chunk_index];
}

EntityId RecordStore::Append(EntityRecord record) {
  Chunk& chunk = ChunkForNext();
  ::new (static_cast<void*>(chunk.At(count_ & kChunkMask))) EntityRecord(std::move(record));
  // The count rises only after the record is constructed, so a constructor that throws leaves no
  // unbuilt slot for Truncate to destroy.
  return EntityId{count_++};
}

void RecordStore::Truncate(uint64_t count) {
  while (count_ > count) {
    --count_;
    if (Chunk* chunk = chunks_[count_ >> kChunkShift].get()) chunk->At(count_ & kChunkMask)->~EntityRecord();
  }
  // Rounded up so that a partly filled last chunk stays: 1025 records keep 2 chunks, 1024 keep 1,
  // 0 keep none.
  const uint64_t keep = (count + kChunkSize - 1) / kChunkSize;
  // Without the test, a `count` above the current one could grow the table with null chunks.
  if (chunks_.size() > keep) chunks_.resize(keep);
}

void RecordStore::Extend(uint64_t count) {
  while (count_ < count) {
    Chunk& chunk = ChunkForNext();
    ::new (static_cast<void*>(chunk.At(count_ & kChunkMask))) EntityRecord();
    ++count_;
  }
}

void RecordStore::Reserve(uint64_t count) {
  chunks_.reserve((count + kChunkSize - 1) / kChunkSize);
}

}  // namespace model::detail
