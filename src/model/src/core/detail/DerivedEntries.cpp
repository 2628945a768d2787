// Per-entity derived entries: boxes computed from the records where they say them, kept where they do not.
#include "core/detail/DerivedEntries.h"

#include <algorithm>

#include "core/detail/MemoryRegions.h"
#include "core/detail/RecordStore.h"

namespace model::detail {
namespace {

void Grow(std::optional<BBox3>& box, const std::optional<BBox3>& other) {
  if (!other) return;
  if (!box) box = BBox3{};
  box->Grow(*other);
}

}  // namespace

std::optional<BBox3> VertexBox(const RecordStore& records, EntityId vertex) {
  const EntityRecord* record = records.Find(vertex);
  const auto* payload = record == nullptr ? nullptr : record->payload.GetIf<VertexRecord>();
  if (payload == nullptr) return std::nullopt;
  BBox3 box;
  box.Grow(payload->position);
  return box;
}

bool HasVertexBox(const RecordStore& records, EntityId vertex) {
  const EntityRecord* record = records.Find(vertex);
  return record != nullptr && record->payload.Holds<VertexRecord>();
}

bool HasEdgeBox(const RecordStore& records, const EdgeRecord& edge) {
  return HasVertexBox(records, edge.start) || HasVertexBox(records, edge.end);
}

std::optional<BBox3> EdgeBox(const RecordStore& records, const EdgeRecord& edge) {
  std::optional<BBox3> box;
  Grow(box, VertexBox(records, edge.start));
  Grow(box, VertexBox(records, edge.end));
  return box;
}

void ElementBoundsTable::Resize(uint64_t size) {
  for (uint64_t id = size; id < entries_.size(); ++id) Release(entries_[id]);
  ResizeMappedInParallel(entries_, size, kNone);
}

void ElementBoundsTable::ReserveKept(uint64_t count) {
  const uint64_t reused = std::min<uint64_t>(count, free_kept_.size());
  const size_t wanted = kept_.size() + count - reused;
  if (wanted > kept_.capacity()) kept_.reserve(std::max(wanted, 2 * kept_.capacity()));
}

void ElementBoundsTable::Release(uint32_t& entry) {
  if (entry >= kFirstKept) free_kept_.push_back(entry - kFirstKept);
  entry = kNone;
}

std::optional<BBox3> ElementBoundsTable::Bounds(const RecordStore& records, EntityId id) const {
  if (id.GetValue() >= entries_.size()) return std::nullopt;
  const uint32_t entry = entries_[id.GetValue()];
  if (entry >= kFirstKept) return kept_[entry - kFirstKept];
  if (entry != kFromRecords) return std::nullopt;
  const EntityRecord& record = records[id];
  if (record.payload.Holds<VertexRecord>()) return VertexBox(records, id);
  if (const auto* edge = record.payload.GetIf<EdgeRecord>()) return EdgeBox(records, *edge);
  if (const auto* use = record.payload.GetIf<EdgeUseRecord>()) return Bounds(records, use->edge);
  if (const auto* loop = record.payload.GetIf<LoopRecord>()) return UnionOf(records, loop->edge_uses);
  if (const auto* face = record.payload.GetIf<FaceRecord>()) return UnionOf(records, face->loops);
  return std::nullopt;
}

std::optional<BBox3> ElementBoundsTable::UnionOf(const RecordStore& records, std::span<const EntityId> parts) const {
  std::optional<BBox3> box;
  for (const EntityId part : parts) Grow(box, Bounds(records, part));
  return box;
}

void ElementBoundsTable::SetBox(EntityId id, const std::optional<BBox3>& box) {
  uint32_t& entry = entries_[id.GetValue()];
  if (!box) {
    Release(entry);
    return;
  }
  if (entry < kFirstKept) {
    if (free_kept_.empty()) {
      entry = kFirstKept + static_cast<uint32_t>(kept_.size());
      kept_.push_back(*box);
      return;
    }
    entry = kFirstKept + free_kept_.back();
    free_kept_.pop_back();
  }
  kept_[entry - kFirstKept] = *box;
}

}  // namespace model::detail
