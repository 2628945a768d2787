// Created records held out of the model: single records and whole chunks, in id order.
#include "core/detail/CreatedRecords.h"

#include <utility>

namespace model::detail {
namespace {

RecordStore::FullChunk CopyOf(const RecordStore::Chunk& chunk) {
  auto* copy = new RecordStore::Chunk;
  // Each record is copy-constructed in place in its slot, so the new chunk shares no record with
  // the source.
  for (uint64_t slot = 0; slot < RecordStore::kChunkSize; ++slot) {
    ::new (static_cast<void*>(copy->At(slot))) EntityRecord(*chunk.At(slot));
  }
  return RecordStore::FullChunk(copy);
}

}  // namespace

CreatedRecords::CreatedRecords(const CreatedRecords& other)
    : singles_(other.singles_), singles_before_(other.singles_before_) {
  for (const auto& chunk : other.chunks_) chunks_.push_back(CopyOf(*chunk));
}

CreatedRecords& CreatedRecords::operator=(const CreatedRecords& other) {
  // The copy is finished before anything here is replaced, so a copy that throws leaves the old
  // records as they were.
  if (this != &other) *this = CreatedRecords(other);
  return *this;
}

void CreatedRecords::push_back(EntityRecord record) {
  singles_.push_back(std::move(record));
  // The boundary stops moving once a chunk is held: after 3 singles, a chunk and 2 more singles it
  // is still 3, so indexes 3 and 4 are visited after the chunk.
  if (chunks_.empty()) singles_before_ = singles_.size();
}

EntityRecord& CreatedRecords::emplace_back(EntityType type, bool deleted, EntityPayload payload) {
  push_back(EntityRecord(type, deleted, std::move(payload)));
  return singles_.back();
}

void CreatedRecords::AppendChunk(RecordStore::FullChunk chunk) {
  chunks_.push_back(std::move(chunk));
}

void CreatedRecords::Release() {
  // Swapping with a temporary gives the storage back, which clear() would keep.
  std::vector<EntityRecord>().swap(singles_);
  singles_before_ = 0;
  std::vector<RecordStore::FullChunk>().swap(chunks_);
}

}  // namespace model::detail
