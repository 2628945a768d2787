// Per-entity derived entries: boxes computed from the records where they say them, kept where they do not.
#include "core/detail/DerivedEntries.h"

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
  for (uint64_t id = size; id < kinds_.size(); ++id) {
    if (kinds_[id] == kKept) kept_.Erase(id);
  }
  kinds_.resize(size, kNone);
}

std::optional<BBox3> ElementBoundsTable::Bounds(const RecordStore& records, EntityId id) const {
  if (id.GetValue() >= kinds_.size()) return std::nullopt;
  switch (kinds_[id.GetValue()]) {
    case kKept:
      return *kept_.Find(id.GetValue());
    case kFromRecords:
      break;
    default:
      return std::nullopt;
  }
  const EntityRecord& record = records[id];
  if (record.payload.Holds<VertexRecord>()) return VertexBox(records, id);
  if (const auto* edge = record.payload.GetIf<EdgeRecord>()) return EdgeBox(records, *edge);
  if (const auto* use = record.payload.GetIf<EdgeUseRecord>()) return Bounds(records, use->edge);
  return std::nullopt;
}

void ElementBoundsTable::SetBox(EntityId id, const std::optional<BBox3>& box) {
  uint8_t& kind = kinds_[id.GetValue()];
  if (box) {
    kept_[id.GetValue()] = *box;
    kind = kKept;
  } else {
    if (kind == kKept) kept_.Erase(id.GetValue());
    kind = kNone;
  }
}

}  // namespace model::detail
