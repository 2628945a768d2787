// Record store: appending in fixed chunks, truncation from the end, and chunks leaving the store whole.
#include "core/detail/RecordStore.h"

#include <algorithm>

#include "core/detail/MemoryRegions.h"
#include "core/detail/RegionBlocks.h"

namespace model::detail {
namespace {

// What a record of a detached chunk reads as, one per type.
const EntityRecord& DetachedRecord(EntityType type) {
  static const std::array<EntityRecord, kEntityTypeCount> kRecords = [] {
    std::array<EntityRecord, kEntityTypeCount> records;
    for (uint32_t number = 0; number < kEntityTypeCount; ++number) {
      records[number] = EntityRecord(static_cast<EntityType>(number), true, EmptyPayload{});
    }
    return records;
  }();
  return kRecords[static_cast<uint32_t>(type)];
}

// Never destroyed: a model that outlives the static objects still gives its chunks back.
RegionBlocks& ChunkBlocks() {
  static RegionBlocks* const blocks = new RegionBlocks(sizeof(RecordStore::Chunk));
  return *blocks;
}

}  // namespace

// AddRegion cuts whole blocks out of one region, so a larger chunk would leave Take an empty free
// list to read from.
static_assert(sizeof(RecordStore::Chunk) <= kRegionBytes);

void* RecordStore::Chunk::operator new(size_t) {
  return ChunkBlocks().Take();
}

// Gives back memory only. A chunk is raw bytes to the language, so its records must be destroyed
// before this.
void RecordStore::Chunk::operator delete(void* chunk) {
  ChunkBlocks().Give(chunk);
}

void RecordStore::DestroyRecords::operator()(Chunk* chunk) const {
  // Runs over all 1024 slots without asking the count, so a partly filled chunk must not be held
  // this way.
  for (uint64_t slot = 0; slot < kChunkSize; ++slot) chunk->At(slot)->~EntityRecord();
  delete chunk;
}

// The count is zeroed along with the emptied tables; left standing, it would send the destructor
// of `other` into a chunk table with no entries.
RecordStore::RecordStore(RecordStore&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      detached_(std::move(other.detached_)),
      count_(std::exchange(other.count_, 0)) {}

RecordStore& RecordStore::operator=(RecordStore&& other) noexcept {
  if (this != &other) {
    // Replacing the table would free the old chunks without running the destructors of their
    // records.
    Truncate(0);
    chunks_ = std::move(other.chunks_);
    detached_ = std::move(other.detached_);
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
  // A chunk can stand here already: partly filled, made ahead by MakeRoom, or detached and then
  // cut into by Truncate.
  if (Chunk* chunk = ChunkToChange(chunk_index)) return *chunk;
  // Default-initialised on purpose: the bytes stay untouched until a record is placed in them.
  chunks_[chunk_index].reset(new Chunk);
  return *chunks_[chunk_index];
}

EntityId RecordStore::Append(EntityRecord record) {
  Chunk& chunk = ChunkForNext();
  ::new (static_cast<void*>(chunk.At(count_ & kChunkMask))) EntityRecord(std::move(record));
  return EntityId{count_++};
}

void RecordStore::DestroyFrom(uint64_t chunk_index, uint64_t first) {
  Chunk* chunk = chunks_[chunk_index].get();
  if (chunk == nullptr) return;
  const uint64_t base = chunk_index << kChunkShift;
  // With 1500 records, chunk 1 starts at id 1024 and its records end before slot 476.
  const uint64_t end = std::min(kChunkSize, count_ - base);
  for (uint64_t slot = first; slot < end; ++slot) chunk->At(slot)->~EntityRecord();
}

void RecordStore::Truncate(uint64_t count) {
  // The records are destroyed from the last one down.
  while (count_ > count) {
    --count_;
    // Records of a detached chunk are skipped: they are destroyed with the chunk that was taken
    // out.
    if (Chunk* chunk = chunks_[count_ >> kChunkShift].get()) chunk->At(count_ & kChunkMask)->~EntityRecord();
  }
  // Rounded up, so a chunk cut into stays: 1025 records keep 2 chunks, 1024 keep 1. Chunks made
  // ahead go even when no record does.
  const uint64_t keep = (count + kChunkSize - 1) / kChunkSize;
  if (chunks_.size() > keep) chunks_.resize(keep);
  if (detached_.size() > keep) detached_.resize(keep);
}

void RecordStore::MakeRoom(uint64_t count) {
  const uint64_t needed = (count + kChunkSize - 1) >> kChunkShift;
  if (chunks_.size() < needed) chunks_.resize(needed);
  // Starts at the chunk of the next slot: growing from 1500 to 3000 looks at chunks 1 and 2 and
  // allocates just those missing.
  for (uint64_t chunk = count_ >> kChunkShift; chunk < needed; ++chunk) {
    if (ChunkToChange(chunk) == nullptr) chunks_[chunk].reset(new Chunk);
  }
}

void RecordStore::Reserve(uint64_t count) {
  chunks_.reserve((count + kChunkSize - 1) / kChunkSize);
}

std::vector<std::span<std::byte>> RecordStore::MakeRoomAhead(uint64_t count) {
  // The chunk holding the next slot is left out: it is at hand already when it holds records.
  const uint64_t first_new = (count_ + kChunkSize - 1) >> kChunkShift;
  // Must come before the walk below, which reads each chunk without a null check.
  MakeRoom(count);
  const uint64_t end = (count + kChunkSize - 1) >> kChunkShift;
  // Chunks carved one after another lie side by side: each run of them is one stretch.
  std::vector<std::span<std::byte>> stretches;
  for (uint64_t chunk = first_new; chunk < end; ++chunk) {
    std::byte* bytes = chunks_[chunk]->bytes;
    if (!stretches.empty() && stretches.back().data() + stretches.back().size() == bytes) {
      stretches.back() = {stretches.back().data(), stretches.back().size() + sizeof(Chunk)};
    } else {
      stretches.emplace_back(bytes, sizeof(Chunk));
    }
  }
  return stretches;
}

RecordStore::FullChunk RecordStore::Detach(uint64_t chunk_index) {
  auto types = std::make_unique<Types>();
  const Chunk& chunk = *chunks_[chunk_index];
  for (uint64_t slot = 0; slot < kChunkSize; ++slot) (*types)[slot] = chunk.At(slot)->type;
  if (detached_.size() <= chunk_index) detached_.resize(chunk_index + 1);
  detached_[chunk_index] = std::move(types);
  // Released, not destroyed. The null left in the table is what sends lookups to the kept types,
  // while the count and so the ids stand.
  return FullChunk(chunks_[chunk_index].release());
}

void RecordStore::Attach(uint64_t chunk_index, FullChunk chunk) {
  // Resetting the entry frees memory only, so records brought back or appended meanwhile are
  // destroyed first.
  if (chunks_[chunk_index] != nullptr) DestroyFrom(chunk_index, 0);
  chunks_[chunk_index].reset(chunk.release());
  if (chunk_index < detached_.size()) detached_[chunk_index].reset();
}

void RecordStore::ReleaseChunk(uint64_t chunk_index) {
  // Destroyed on leaving the scope. No types are kept, so unlike after Detach the ids find
  // nothing.
  const FullChunk released(chunks_[chunk_index].release());
}

uint64_t RecordStore::DetachedChunkCount() const {
  return static_cast<uint64_t>(std::ranges::count_if(detached_, [](const auto& types) { return types != nullptr; }));
}

const EntityRecord* RecordStore::FindDetached(uint64_t id) const {
  const uint64_t chunk_index = id >> kChunkShift;
  if (chunk_index >= detached_.size() || detached_[chunk_index] == nullptr) return nullptr;
  return &DetachedRecord((*detached_[chunk_index])[id & kChunkMask]);
}

RecordStore::Chunk* RecordStore::BringBack(uint64_t chunk_index) {
  // Null tells ChunkForNext and MakeRoom to allocate an empty chunk themselves.
  if (chunk_index >= detached_.size() || detached_[chunk_index] == nullptr) return nullptr;
  std::unique_ptr<Chunk> chunk(new Chunk);
  const uint64_t base = chunk_index << kChunkShift;
  // Truncate may have cut into the chunk while it was out: at 1500 records chunk 1 gets 476 back,
  // and the slots past the count stay empty.
  const uint64_t end = std::min(kChunkSize, count_ - base);
  for (uint64_t slot = 0; slot < end; ++slot) {
    ::new (static_cast<void*>(chunk->At(slot))) EntityRecord((*detached_[chunk_index])[slot], true, EmptyPayload{});
  }
  detached_[chunk_index].reset();
  chunks_[chunk_index] = std::move(chunk);
  return chunks_[chunk_index].get();
}

}  // namespace model::detail
