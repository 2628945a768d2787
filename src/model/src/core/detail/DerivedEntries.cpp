// Per-entity derived entries: boxes computed from the records where they say them, kept where they do not.
#include "core/detail/DerivedEntries.h"

#include <algorithm>

#include "core/detail/MemoryRegions.h"
#include "core/detail/RecordStore.h"

namespace model::detail {

void Grow(std::optional<BBox3>& box, const std::optional<BBox3>& other) {
  if (!other) return;
  if (!box) box = BBox3{};
  box->Grow(*other);
}

std::optional<BBox3> VertexBox(const RecordStore& records, EntityId vertex) {
  const EntityRecord* record = records.Find(vertex);
  // An id without a record and a record of another type both end up as no box.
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
  // One end with a box is enough, as in EdgeBox; the two must agree, or the table's flag would
  // contradict the box computed later.
  return HasVertexBox(records, edge.start) || HasVertexBox(records, edge.end);
}

std::optional<BBox3> EdgeBox(const RecordStore& records, const EdgeRecord& edge) {
  std::optional<BBox3> box;
  Grow(box, VertexBox(records, edge.start));
  Grow(box, VertexBox(records, edge.end));
  return box;
}

void ElementBoundsTable::Resize(uint64_t size) {
  // Runs before the resize, while the dropped entries can still be read: shrinking from 10 to 7
  // checks ids 7, 8 and 9. When growing, the loop does nothing.
  for (uint64_t id = size; id < entries_.size(); ++id) {
    if (entries_[id] == kKept) kept_.Erase(EntityId(id));
  }
  ResizeFilledInParallel(entries_, size, kNone);
}

// Derived boxes are computed by recursion, from a face through its loops, edge uses and edges down
// to vertex positions. Each entity reached through this method is checked against its own entry
// first, so a part marked as having no box adds nothing. An edge reads its vertices' records
// directly, without their entries.
std::optional<BBox3> ElementBoundsTable::Bounds(const RecordStore& records, EntityId id) const {
  if (id.GetValue() >= entries_.size()) return std::nullopt;
  const uint8_t entry = entries_[id.GetValue()];
  // The dereference relies on kKept being set only while `kept_` holds a box for the id.
  if (entry == kKept) return *kept_.Find(id);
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

// Expects an id below Size(). The entry and `kept_` change together, so a box is held exactly
// while its entry says kKept.
void ElementBoundsTable::SetBox(EntityId id, const std::optional<BBox3>& box) {
  uint8_t& entry = entries_[id.GetValue()];
  if (!box) {
    if (entry == kKept) kept_.Erase(id);
    entry = kNone;
    return;
  }
  *kept_.TryEmplace(id).first = *box;
  entry = kKept;
}

}  // namespace model::detail
