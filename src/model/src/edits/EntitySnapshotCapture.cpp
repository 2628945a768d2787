// Capturing a selection of one context with the closure of the records it references.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ElementAttributes.h"
#include "core/detail/FlatMap.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/ModelState.h"
#include "core/detail/SortDistinct.h"
#include "edits/detail/DrawingElementKinds.h"
#include "edits/detail/EntitySnapshotData.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/DrawingElement.h"
#include "model/Model.h"
#include "model/StopCheck.h"
#include "topology/detail/CurveChains.h"

namespace model {
namespace {

using SnapshotData = EntitySnapshot::Data;

// Model-level kinds belong to no context's member list.
bool SnapshotIsModelLevelKind(EntityType type) {
  return type == EntityType::kComponentDefinition || type == EntityType::kMaterial || type == EntityType::kLayer;
}

// Where each captured id sits in the capture. A capture of a few records beside a large model hashes them, so that
// it costs what it captures; once it holds more than a sixteenth of the store it moves to a table over the whole
// store, which a large capture then walks in id order (OrderLargeCaptureById).
class CaptureSlots {
 public:
  explicit CaptureSlots(uint64_t record_count) : record_count_(record_count) {}

  uint32_t Find(EntityId id) const {
    if (table_) return (*table_)[id.GetValue()];
    const uint32_t* slot = hashed_.Find(id.GetValue());
    return slot == nullptr ? SnapshotData::kMissing : *slot;
  }

  void Add(EntityId id, uint32_t slot) {
    if (table_) {
      (*table_)[id.GetValue()] = slot;
      return;
    }
    hashed_[id.GetValue()] = slot;
    if (hashed_.Size() * 16 > record_count_) MoveToTable();
  }

  // The table over the whole store; expects a capture of more than a sixteenth of it.
  std::vector<uint32_t>& Table() {
    QUARVEL_CHECK(table_.has_value(), detail::kEntitySnapshotSource, "a capture of {} records has no slot table",
                  hashed_.Size());
    return *table_;
  }

 private:
  void MoveToTable() {
    table_.emplace();
    detail::ResizeMappedInParallel(*table_, record_count_, SnapshotData::kMissing);
    hashed_.ForEach([&](uint64_t id, uint32_t slot) { (*table_)[id] = slot; });
    hashed_ = {};
  }

  uint64_t record_count_;
  detail::FlatMap<uint64_t, uint32_t> hashed_;
  std::optional<std::vector<uint32_t>> table_;
};

// The capture closure: depth first, each id once.
class SnapshotCollector {
 public:
  SnapshotCollector(const detail::ModelState& state, SnapshotData& data)
      : state_(state), data_(data), slots_(state.entities.Count()) {}

  bool IsCaptured(EntityId id) const { return slots_.Find(id) != SnapshotData::kMissing; }

  void Collect(EntityId id, uint64_t context) {
    if (stopped_ || IsCaptured(id)) return;
    slots_.Add(id, static_cast<uint32_t>(data_.ids.size()));
    data_.ids.push_back(id);
    const detail::EntityRecord& record = state_.entities[id];
    if (!SnapshotIsModelLevelKind(record.type)) MembersOf(context).push_back(id);
    FollowReferences(record, context);
    const detail::OptionalId* layer = detail::LayerSlot(record);
    if (layer != nullptr && *layer) Collect(**layer, context);
  }

  CaptureSlots& Slots() { return slots_; }
  // The run's stop, asked per member of each definition, cut the collection short.
  bool Stopped() const { return stopped_; }

 private:
  // The member list of `context`; most records go to the same context as the one before, so its list is kept at
  // hand rather than looked up for each (the map's entries stay where they are).
  std::vector<EntityId>& MembersOf(uint64_t context) {
    if (members_ == nullptr || members_context_ != context) {
      members_ = &data_.contexts[context];
      members_context_ = context;
    }
    return *members_;
  }

  // A definition's contents are captured whole, so its members and the ids grow by at most its lists' lengths:
  // reserved at once, a large definition's lists no longer hold half as much again while they double.
  void ReserveForContents(std::vector<EntityId>& members, const detail::ContextContents& contents) {
    size_t most = 0;
    for (const detail::ContextListEntry& list : detail::kContextLists) {
      if (list.list != detail::ListNumber::kElements) most += (contents.*list.member).size();
    }
    members.reserve(members.size() + most);
    if (data_.ids.capacity() - data_.ids.size() < most) {
      data_.ids.reserve(std::max(data_.ids.size() + most, 2 * data_.ids.capacity()));
    }
  }

  void CollectOptional(detail::OptionalId id, uint64_t context) {
    if (id) Collect(*id, context);
  }

  void FollowReferences(const detail::EntityRecord& record, uint64_t context) {
    const detail::EntityPayload& payload = record.payload;
    switch (record.type) {
      case EntityType::kEdge: {
        const auto& edge = payload.Get<detail::EdgeRecord>();
        Collect(edge.start, context);
        Collect(edge.end, context);
        break;
      }
      case EntityType::kCurve:
      case EntityType::kArcCurve:
        for (const EntityId edge : detail::CurveEdgeList(record)) Collect(edge, context);
        break;
      case EntityType::kEdgeUse:
        Collect(payload.Get<detail::EdgeUseRecord>().edge, context);
        break;
      case EntityType::kLoop:
        for (const EntityId use : payload.Get<detail::LoopRecord>().edge_uses) Collect(use, context);
        break;
      case EntityType::kFace: {
        const auto& face = payload.Get<detail::FaceRecord>();
        for (const EntityId loop : face.loops) Collect(loop, context);
        break;
      }
      case EntityType::kComponentDefinition:
        CollectDefinitionContents(payload.Get<detail::ComponentDefinitionRecord>().context);
        break;
      case EntityType::kGroup:
      case EntityType::kComponentInstance: {
        const auto& container = payload.Get<detail::ContainerRecord>();
        Collect(container.definition, context);
        break;
      }
      default:
        break;
    }
    if (const detail::OptionalId* material = detail::MaterialSlot(record)) CollectOptional(*material, context);
  }

  void CollectDefinitionContents(uint64_t inner) {
    const detail::ContextContents& contents = state_.contexts[inner];
    ReserveForContents(data_.contexts[inner], contents);
    for (const detail::MemberIds* list :
         {&contents.elements, &contents.vertices, &contents.guides, &contents.annotations, &contents.curves}) {
      for (const EntityId id : *list) {
        if (StopRequested()) stopped_ = true;
        if (stopped_) return;
        if (id.GetValue() < state_.entities.Count() && !state_.entities[id].deleted) Collect(id, inner);
      }
    }
  }

  const detail::ModelState& state_;
  SnapshotData& data_;
  CaptureSlots slots_;
  std::vector<EntityId>* members_ = nullptr;
  uint64_t members_context_ = 0;
  bool stopped_ = false;
};

// Once a capture holds a good share of the store, its slots follow the ids: a paste walks each context's members
// in id order and then reads the records in the order they lie, not scattered over the whole snapshot. One pass
// over the slot table finds the captured ids in order; a small capture keeps the order it was collected in.
void OrderLargeCaptureById(SnapshotData& data, CaptureSlots& captured, uint64_t record_count) {
  if (data.ids.size() * 8 < record_count) return;
  // An eighth of the store is more than the sixteenth that moves the slots into their table.
  std::vector<uint32_t>& slots = captured.Table();
  uint32_t next = 0;
  for (uint64_t value = 0; value < slots.size(); ++value) {
    if (slots[value] == SnapshotData::kMissing) continue;
    data.ids[next] = EntityId(value);
    slots[value] = next++;
  }
}

// Each member was collected once: members that fill the span of their ids are those ids in order, and otherwise
// sorting them without repeats only sorts them.
void SortMembers(std::vector<EntityId>& members) {
  if (!members.empty()) {
    const auto [low, high] = std::ranges::minmax(members, {}, &EntityId::GetValue);
    if (high.GetValue() - low.GetValue() + 1 == members.size()) {
      for (size_t i = 0; i < members.size(); ++i) members[i] = EntityId(low.GetValue() + i);
      return;
    }
  }
  detail::SortDistinct(members);
}

// Whether slot i holds id ids[0] + i for every slot: an import's capture takes its whole store in id order.
bool SlotsFollowIds(const std::vector<EntityId>& ids) {
  for (size_t slot = 0; slot < ids.size(); ++slot) {
    if (ids[slot].GetValue() != ids.front().GetValue() + slot) return false;
  }
  return true;
}

void BuildSlotIndex(SnapshotData& data) {
  const auto [min, max] = std::ranges::minmax(data.ids);
  const uint64_t span = max.GetValue() - min.GetValue();
  if (span + 1 == data.ids.size() && SlotsFollowIds(data.ids)) {
    data.dense_base = min.GetValue();
    data.slots_follow_ids = true;
    return;
  }
  if (span < 2 * data.ids.size() + 4096) {
    data.dense_base = min.GetValue();
    data.dense_slots.assign(span + 1, SnapshotData::kMissing);
    for (uint32_t slot = 0; slot < data.ids.size(); ++slot)
      data.dense_slots[data.ids[slot].GetValue() - min.GetValue()] = slot;
    return;
  }
  data.hashed_slots.reserve(data.ids.size());
  for (uint32_t slot = 0; slot < data.ids.size(); ++slot) data.hashed_slots.emplace(data.ids[slot].GetValue(), slot);
}

// Keeps the derived data of every captured definition context, when the model has no operation
// open (its records are then valid and its derived data up to date) and the context's data are not stale. A paste
// skips the record checks of contents copied in bulk with their derived data, so this is what vouches for them.
void CaptureDerivedData(const detail::ModelState& state, SnapshotData& data) {
  if (state.history.active || !state.history.scopes.empty()) return;
  for (const auto& [context, members] : data.contexts) {
    if (context == data.source_context || context >= state.context_derived.size()) continue;
    const detail::ContextDerivedData& derived = state.context_derived[context];
    if (derived.bounds_dirty || derived.placements_dirty || derived.elements_dirty || !derived.touched.empty()) {
      continue;
    }
    SnapshotData::CapturedDerived& captured = data.derived[context];
    captured.context = derived;
    captured.curves = !state.contexts[context].curves.empty();
    captured.has_box.resize(members.size());
    parallel::ParallelFor(members.size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) captured.has_box[i] = state.element_bounds.HasBox(members[i]) ? 1 : 0;
    });
  }
}

}  // namespace

uint32_t EntitySnapshot::Data::SlotOf(EntityId id) const {
  if (!hashed_slots.empty()) {
    const auto found = hashed_slots.find(id.GetValue());
    return found == hashed_slots.end() ? kMissing : found->second;
  }
  if (id.GetValue() < dense_base) return kMissing;
  const uint64_t position = id.GetValue() - dense_base;
  if (slots_follow_ids) return position < ids.size() ? static_cast<uint32_t>(position) : kMissing;
  return position < dense_slots.size() ? dense_slots[position] : kMissing;
}

namespace {

// The first step of every capture: the selection's closure with its slot index and the captured derived data,
// found by reading the model only.
std::expected<EntitySnapshot::Collection, ModelError> CollectClosure(Entities context,
                                                                     std::span<const DrawingElement> selection) {
  if (!context.IsValid() || selection.empty()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity, "Copy requires a nonempty valid selection"));
  }
  for (const DrawingElement& element : selection) {
    if (!detail::IsDrawingElementKind(element.GetType())) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "Unsupported clipboard element"));
    }
    if (!context.Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "Copy selection is outside the active context"));
    }
  }
  const std::shared_ptr<detail::ModelState> state = context.GetState().lock();
  EntitySnapshot::Collection collection;
  collection.data = std::make_shared<SnapshotData>();
  SnapshotData& data = *collection.data;
  data.source_serial = state->serial;
  data.source_context = context.GetContext();
  collection.revision = state->revision;
  collection.record_count = state->entities.Count();

  SnapshotCollector collector(*state, data);
  for (const DrawingElement& element : selection) {
    if (StopRequested()) return std::unexpected(StoppedError());
    if (!collector.IsCaptured(element.GetId())) data.roots.push_back(element.GetId());
    collector.Collect(element.GetId(), data.source_context);
  }
  for (const EntityId curve : state->contexts[data.source_context].curves) {
    const std::vector<EntityId>& edges = detail::CurveEdgeList(state->entities[curve]);
    if (std::ranges::all_of(edges, [&](EntityId edge) { return collector.IsCaptured(edge); })) {
      collector.Collect(curve, data.source_context);
    }
  }
  if (collector.Stopped()) return std::unexpected(StoppedError());
  // What follows needs the collected ids and members, not the records, so it is done here too.
  OrderLargeCaptureById(data, collector.Slots(), collection.record_count);
  // Sorted first: a paste reads the captured box flags in its members' id order.
  for (auto& [index, members] : data.contexts) SortMembers(members);
  CaptureDerivedData(*state, data);
  BuildSlotIndex(data);
  return collection;
}

// Slots per stop check of the take's pass over a whole store.
constexpr size_t kSlotsPerStopCheck = 4096;

// The second step: the collected records, copied or (with `take`) moved out of the state, and the plans of the
// bulk copies over them. The state must be the one collected from, unchanged since.
std::expected<std::shared_ptr<SnapshotData>, ModelError> FillCollected(detail::ModelState& state,
                                                                       EntitySnapshot::Collection collection,
                                                                       bool take) {
  std::shared_ptr<SnapshotData> data = std::move(collection.data);
  if (data == nullptr || data->source_serial != state.serial || collection.revision != state.revision ||
      collection.record_count != state.entities.Count()) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "The model changed since its capture began"));
  }
  // An edge keeps its curve only when the curve was captured too.
  const auto drop_uncaptured_curve = [&](detail::EntityRecord& record) {
    if (record.type != EntityType::kEdge) return;
    auto& edge = record.payload.Get<detail::EdgeRecord>();
    if (edge.curve && data->SlotOf(*edge.curve) == SnapshotData::kMissing) edge.curve = detail::OptionalId{};
  };
  if (take && data->slots_follow_ids && state.entities.DetachedChunkCount() == 0) {
    // The slots follow the ids, so the store itself holds the records by slot: it changes hands whole, and the
    // model, which ends with the capture, never holds a second copy of them beside the snapshot's.
    data->records = detail::SnapshotRecords(std::move(state.entities), data->dense_base, data->ids.size());
    std::atomic<bool> stopped = false;
    parallel::ParallelFor(data->ids.size(), [&](size_t begin, size_t end) {
      for (size_t slot = begin; slot < end; ++slot) {
        if ((slot - begin) % kSlotsPerStopCheck == 0 && StopRequested()) {
          stopped.store(true, std::memory_order_relaxed);
          return;
        }
        drop_uncaptured_curve(data->records[slot]);
      }
    });
    if (stopped.load()) return std::unexpected(StoppedError());
  } else {
    // The records' fresh pages are taken from several threads before one thread constructs them all.
    parallel::ReserveMapped(data->records.Copied(), data->ids.size());
    data->records.Copied().resize(data->ids.size());
    parallel::ParallelFor(data->ids.size(), [&](size_t begin, size_t end) {
      for (size_t slot = begin; slot < end; ++slot) {
        detail::EntityRecord& source = state.entities[data->ids[slot]];
        detail::EntityRecord record = take ? std::move(source) : source;
        drop_uncaptured_curve(record);
        data->records[slot] = std::move(record);
      }
    });
  }
  // The bulk copies of consecutive definition contents are planned once here, not by every paste.
  for (const auto& [captured, members] : data->contexts) {
    if (captured == data->source_context || !detail::AreConsecutive(members)) continue;
    auto plan = detail::PlanBulkCopy(*data, members, nullptr);
    if (!plan) return std::unexpected(std::move(plan.error()));
    data->bulk_plans.emplace(captured, std::move(*plan));
  }
  return data;
}

}  // namespace

std::expected<EntitySnapshot, ModelError> EntitySnapshot::Capture(Entities context,
                                                                  std::span<const DrawingElement> selection) {
  auto collection = CollectClosure(context, selection);
  if (!collection) return std::unexpected(std::move(collection.error()));
  auto data = FillCollected(*context.GetState().lock(), std::move(*collection), false);
  if (!data) return std::unexpected(std::move(data.error()));
  return EntitySnapshot(std::move(*data));
}

std::expected<EntitySnapshot::Collection, ModelError> EntitySnapshot::CollectForTaking(
    const Model& source, std::span<const DrawingElement> selection) {
  return CollectClosure(source.GetRootEntities(), selection);
}

std::expected<EntitySnapshot, ModelError> EntitySnapshot::CaptureTaking(Model source, Collection collection) {
  if (source.GetState() == nullptr) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "The model changed since its capture began"));
  }
  auto data = FillCollected(*source.GetState(), std::move(collection), true);
  if (!data) return std::unexpected(std::move(data.error()));
  return EntitySnapshot(std::move(*data));
}

std::vector<std::pair<uint64_t, uint64_t>> EntitySnapshot::GetPastedContexts(const Model& model) const {
  if (model.GetState() == nullptr) return {};
  const auto found = data_->pasted_contexts.find(model.GetSerial());
  return found == data_->pasted_contexts.end() ? std::vector<std::pair<uint64_t, uint64_t>>{} : found->second;
}

std::optional<int64_t> EntitySnapshot::GetPastedIdOffset(const Model& model, uint64_t source_context) const {
  if (model.GetState() == nullptr) return std::nullopt;
  const auto pasted = data_->pasted_id_offsets.find(model.GetSerial());
  if (pasted == data_->pasted_id_offsets.end()) return std::nullopt;
  const auto found = pasted->second.find(source_context);
  if (found == pasted->second.end()) return std::nullopt;
  return found->second;
}

}  // namespace model
