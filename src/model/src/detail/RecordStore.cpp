// Record store: appending in fixed chunks and truncation from the end.
#include "detail/RecordStore.h"

namespace model::detail {

RecordStore::~RecordStore() {
  Truncate(0);
}

EntityId RecordStore::Append(EntityRecord record) {
  const uint64_t chunk_index = count_ >> kChunkShift;
  if (chunk_index == chunks_.size()) chunks_.emplace_back();
  if (chunks_[chunk_index] == nullptr) chunks_[chunk_index] = std::make_unique<Chunk>();
  const EntityId id{count_};
  (*chunks_[chunk_index])[count_ & kChunkMask] = std::move(record);
  ++count_;
  return id;
}

void RecordStore::Truncate(uint64_t count) {
  while (count_ > count) {
    --count_;
    if (Chunk* chunk = chunks_[count_ >> kChunkShift].get()) (*chunk)[count_ & kChunkMask] = EntityRecord{};
  }
  const uint64_t keep = (count + kChunkSize - 1) / kChunkSize;
  if (chunks_.size() > keep) chunks_.resize(keep);
}

void RecordStore::Extend(uint64_t count) {
  const uint64_t needed = (count + kChunkSize - 1) / kChunkSize;
  if (chunks_.size() < needed) chunks_.resize(needed);
  for (uint64_t chunk = count_ >> kChunkShift; chunk < needed; ++chunk) {
    if (chunks_[chunk] == nullptr) chunks_[chunk] = std::make_unique<Chunk>();
  }
  if (count > count_) count_ = count;
}

void RecordStore::Reserve(uint64_t count) {
  chunks_.reserve((count + kChunkSize - 1) / kChunkSize);
}

}  // namespace model::detail
