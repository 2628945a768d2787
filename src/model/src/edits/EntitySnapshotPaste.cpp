// Pasting a snapshot: recreating its records in a destination context, then placing them with the transform core.
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/DerivedData.h"
#include "core/detail/ElementAttributes.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PointOrder.h"
#include "core/detail/TrustChecks.h"
#include "core/validation/detail/ValidateModel.h"
#include "edits/detail/DrawingElementKinds.h"
#include "edits/detail/PasteSnapshot.h"
#include "edits/detail/SnapshotPaster.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"
#include "operations/detail/TransformEntities.h"

namespace model {
namespace detail {
namespace {

// Whether a captured definition is placed both by a group and by an instance: a paste copies its contents once for
// each, so a last paste must not give them back after the first copy.
bool PlacedByGroupsAndInstances(const EntitySnapshot::Data& data) {
  std::set<EntityId> by_groups;
  std::set<EntityId> by_instances;
  const auto note = [&](EntityId id) {
    const uint32_t slot = data.SlotOf(id);
    if (slot == EntitySnapshot::Data::kMissing) return;
    const EntityRecord& record = data.records[slot];
    if (!IsContainerType(record.type)) return;
    (record.type == EntityType::kGroup ? by_groups : by_instances)
        .insert(record.payload.Get<ContainerRecord>().definition);
  };
  for (const EntityId root : data.roots) note(root);
  for (const auto& [context, members] : data.contexts) {
    // Contexts planned for a copy in one run hold plain geometry only.
    if (const auto plan = data.bulk_plans.find(context); plan != data.bulk_plans.end() && plan->second) continue;
    for (const EntityId member : members) note(member);
  }
  return std::ranges::any_of(by_groups, [&](EntityId definition) { return by_instances.contains(definition); });
}

// Whether a last paste of the snapshot gives back the records it copies in bulk: they must lie in a store taken
// whole, slot for id, and be copied once.
bool GivesRecordsBack(const EntitySnapshot::Data& data) {
  return data.records.TakenWhole() && data.slots_follow_ids && !PlacedByGroupsAndInstances(data);
}

// Whether each vertex, edge, edge use, loop and face of the context has a box exactly when a rebuild would give it one.
bool RecordBoxesAgree(const ModelState& state, const ContextContents& contents) {
  const ElementBoundsTable& table = state.element_bounds;
  const RecordStore& records = state.entities;
  const auto any_part = [&](std::span<const EntityId> parts) {
    return std::ranges::any_of(parts, [&](EntityId part) { return table.HasBox(part); });
  };
  const auto agree = [&](const MemberIds& list, const auto& has_box) {
    return std::ranges::all_of(list, [&](EntityId id) { return table.HasBox(id) == has_box(records[id].payload); });
  };
  return std::ranges::all_of(contents.vertices,
                             [&](EntityId id) { return table.HasBox(id) == HasVertexBox(records, id); }) &&
         agree(contents.edges,
               [&](const EntityPayload& payload) {
                 const auto* edge = payload.GetIf<EdgeRecord>();
                 return edge != nullptr && HasEdgeBox(records, *edge);
               }) &&
         agree(contents.edge_uses,
               [&](const EntityPayload& payload) {
                 const auto* use = payload.GetIf<EdgeUseRecord>();
                 return use != nullptr && any_part(std::span(&use->edge, 1));
               }) &&
         agree(contents.loops,
               [&](const EntityPayload& payload) {
                 const auto* loop = payload.GetIf<LoopRecord>();
                 return loop != nullptr && any_part(loop->edge_uses);
               }) &&
         agree(contents.faces, [&](const EntityPayload& payload) {
           const auto* face = payload.GetIf<FaceRecord>();
           return face != nullptr && any_part(face->loops);
         });
}

constexpr std::string_view kPasteSource = "src\\model\\src\\EntitySnapshotPaste";

// The test build's check of what a paste takes on trust from its snapshot: each adopted context's hull, and for a
// context copied whole its bounds, the boxes of its records and its validation, which the paste skipped, are what
// its records give. The check's passes follow the run's stop, so that a stop reaches the paste as soon as it would
// without the check, and what a stopped pass found proves nothing.
void CheckAdopted(const ModelState& state, std::span<const SnapshotPaster::AdoptedContext> adopted) {
  std::vector<uint64_t> copied_whole;
  for (const SnapshotPaster::AdoptedContext& taken : adopted) {
    const uint64_t context = taken.context;
    const ContextDerivedData& derived = state.context_derived[context];
    const RecordedDerived recorded = DerivedFromRecords(state, context);
    if (StopRequested()) return;
    if (derived.hull) {
      std::vector<Point3> held = *derived.hull;
      std::vector<Point3> made = recorded.hull;
      std::ranges::sort(held, LexicographicLess);
      std::ranges::sort(made, LexicographicLess);
      QUARVEL_CHECK(held == made, kPasteSource,
                    "the hull adopted for pasted context {} is not the hull of what it holds", context);
    }
    if (!taken.first) continue;
    copied_whole.push_back(context);
    QUARVEL_CHECK(derived.bounds == recorded.bounds && derived.geometry_bounds == recorded.geometry_bounds,
                  kPasteSource, "the bounds adopted for pasted context {} are not the bounds of what it holds",
                  context);
    QUARVEL_CHECK(RecordBoxesAgree(state, state.contexts[context]), kPasteSource,
                  "the element boxes adopted for pasted context {} are not those its records give", context);
  }
  if (copied_whole.empty()) return;
  const std::optional<ModelError> invalid = ValidateEntities(state, copied_whole, 1);
  if (StopRequested()) return;
  QUARVEL_CHECK(!invalid, kPasteSource,
                "a pasted context copied whole, whose validation was skipped, is not valid: " +
                    (invalid ? invalid->message : std::string()));
}

}  // namespace

SnapshotPaster::SnapshotPaster(ModelState& state, std::weak_ptr<ModelState> handle_state, uint64_t token,
                               MutationWriter& writer, const EntitySnapshot::Data& data, uint64_t destination,
                               std::map<EntityId, EntityId> id_map, EntitySnapshot::Data* spendable)
    : state_(state),
      handle_state_(std::move(handle_state)),
      token_(token),
      writer_(writer),
      data_(data),
      spendable_(spendable),
      destination_(destination),
      id_map_(std::move(id_map)),
      touched_contexts_{destination},
      destination_ids_(data.ids.size()),
      slot_stamps_(data.ids.size()),
      added_(data.ids.size()) {}

uint32_t SnapshotPaster::SlotOf(EntityId source) const {
  const uint32_t slot = data_.SlotOf(source);
  QUARVEL_CHECK(slot != EntitySnapshot::Data::kMissing, kEntitySnapshotSource, "entity {} was not captured",
                source.GetValue());
  return slot;
}

bool SnapshotPaster::IsLive(EntityId id) const {
  return id.GetValue() < state_.entities.Count() && !state_.entities[id].deleted;
}

OptionalId SnapshotPaster::Remembered(EntityId source) const {
  const auto found = id_map_.find(source);
  if (found != id_map_.end() && IsLive(found->second)) return found->second;
  return {};
}

void SnapshotPaster::AddPastedElement(EntityId source) {
  const uint32_t slot = SlotOf(source);
  const EntityType type = data_.records[slot].type;
  if (!IsDrawingElementKind(type) || added_[slot]) return;
  added_[slot] = true;
  result_.emplace_back(handle_state_, EnsureEntity(source, destination_), type);
}

EntityId SnapshotPaster::EnsureEntity(EntityId source, uint64_t context) {
  const uint32_t slot = SlotOf(source);
  if (slot_stamps_[slot] == current_stamp_) return EntityId(destination_ids_[slot]);
  const EntityRecord& captured = data_.records[slot];
  const EntityId made = writer_.Create(captured.type, captured.payload);
  if (slot_stamps_[slot] != 0) undo_log_.push_back({slot, destination_ids_[slot], slot_stamps_[slot]});
  destination_ids_[slot] = made.GetValue();
  slot_stamps_[slot] = current_stamp_;

  EntityPayload payload = captured.payload;
  RewriteReferences(payload, captured.type, context);
  writer_.Edit(made).payload = std::move(payload);
  writer_.SetMember(context, MemberListOfType(captured.type), made, true);
  if (IsElementType(captured.type)) writer_.SetMember(context, ListNumber::kElements, made, true);
  return made;
}

void SnapshotPaster::RewriteReferences(EntityPayload& payload, EntityType type, uint64_t context) {
  switch (type) {
    case EntityType::kEdge: {
      auto& edge = payload.Get<EdgeRecord>();
      edge.start = EnsureEntity(edge.start, context);
      edge.end = EnsureEntity(edge.end, context);
      if (edge.curve) edge.curve = EnsureEntity(*edge.curve, context);
      break;
    }
    case EntityType::kCurve:
      for (EntityId& edge : payload.Get<CurveRecord>().edges) edge = EnsureEntity(edge, context);
      break;
    case EntityType::kArcCurve:
      for (EntityId& edge : payload.Get<ArcCurveRecord>().edges) edge = EnsureEntity(edge, context);
      break;
    case EntityType::kEdgeUse: {
      auto& use = payload.Get<EdgeUseRecord>();
      use.edge = EnsureEntity(use.edge, context);
      use.loop = EnsureEntity(use.loop, context);
      use.face = EnsureEntity(use.face, context);
      break;
    }
    case EntityType::kLoop: {
      auto& loop = payload.Get<LoopRecord>();
      loop.face = EnsureEntity(loop.face, context);
      for (EntityId& use : loop.edge_uses) use = EnsureEntity(use, context);
      break;
    }
    case EntityType::kFace: {
      auto& face = payload.Get<FaceRecord>();
      for (EntityId& loop : face.loops) loop = EnsureEntity(loop, context);
      break;
    }
    case EntityType::kGroup:
    case EntityType::kComponentInstance: {
      auto& container = payload.Get<ContainerRecord>();
      container.definition = EnsureDefinition(container.definition, type == EntityType::kComponentInstance);
      break;
    }
    case EntityType::kSectionPlane:
      // Only one plane of a context may be active, and the destination already has its own choice.
      if (context == destination_) payload.Get<SectionPlaneRecord>().active = false;
      break;
    default:
      break;
  }
  if (const OptionalId* material = MaterialSlot(payload)) SetMaterial(payload, MapMaterial(*material));
  if (const OptionalId* layer = LayerSlot(payload)) SetLayer(payload, MapLayer(*layer));
}

OptionalId SnapshotPaster::MapMaterial(OptionalId source) {
  if (!source) return {};
  if (SameModelAsSource() && IsLive(*source)) return source;
  if (const OptionalId remembered = Remembered(*source)) return remembered;
  const EntityId made = writer_.Create(EntityType::kMaterial, data_.records[SlotOf(*source)].payload);
  writer_.SetMember(0, ListNumber::kMaterials, made, true);
  id_map_[*source] = made;
  return made;
}

OptionalId SnapshotPaster::MapLayer(OptionalId source) {
  if (!source) return {};
  if (SameModelAsSource() && IsLive(*source)) return source;
  if (const OptionalId remembered = Remembered(*source)) return remembered;
  const LayerRecord& captured = data_.records[SlotOf(*source)].payload.Get<LayerRecord>();
  for (const EntityId layer : state_.layers) {
    if (IsLive(layer) && state_.entities[layer].payload.Get<LayerRecord>().name == captured.name) {
      id_map_[*source] = layer;
      return layer;
    }
  }
  const EntityId made =
      writer_.Create(EntityType::kLayer, LayerRecord{captured.name, captured.color, captured.visible});
  writer_.SetMember(0, ListNumber::kLayers, made, true);
  id_map_[*source] = made;
  return made;
}

std::expected<std::vector<DrawingElement>, ModelError> PasteSnapshot(const Entities& destination,
                                                                     const ModelOperation& operation,
                                                                     const EntitySnapshot& snapshot,
                                                                     const cgmath::Affine3<double>& transformation,
                                                                     PasteChecks checks, PasteUse use) {
  const std::weak_ptr<ModelState>& handles = destination.GetState();
  const uint64_t target = destination.GetContext();
  auto locked = detail::LockActiveState(handles, operation, "Paste requires the active destination operation",
                                        destination.IsValid());
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!IsFiniteInvertible(transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, "Paste requires a finite invertible transform"));
  }
  if (!IsInCoordinateRange(transformation)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("paste placement")));
  }
  EntitySnapshot::Data& data = snapshot.GetData();
  if (data.spent) {
    return std::unexpected(
        ModelError(ModelError::kInvalidState, "Paste requires a snapshot that a last paste has not used up"));
  }
  const std::map<EntityId, EntityId>& remembered = data.pasted_ids[state.serial];

  detail::MutationWriter writer(state);
  const bool spendable = use == PasteUse::kLast && GivesRecordsBack(data);
  detail::SnapshotPaster paster(state, handles, operation.GetToken(), writer, data, target, remembered,
                                spendable ? &data : nullptr);
  for (const EntityId root : data.roots) {
    if (StopRequested()) return std::unexpected(StoppedError());
    paster.AddPastedElement(root);
  }
  if (const auto members = data.contexts.find(data.source_context); members != data.contexts.end()) {
    for (const EntityId member : members->second) {
      if (StopRequested()) return std::unexpected(StoppedError());
      paster.AddPastedElement(member);
    }
  }
  if (const std::optional<ModelError>& failure = paster.Failure()) return std::unexpected(*failure);
  if (auto cycle = detail::ValidateDefinitionCycles(state, paster.TouchedContexts())) {
    return std::unexpected(std::move(*cycle));
  }
  if (auto too_deep = detail::ValidateNestingDepth(state)) return std::unexpected(std::move(*too_deep));
  // The captured hulls hold for the copies, so placing them does not compute them again from every vertex.
  for (const detail::SnapshotPaster::AdoptedContext& adopted : paster.AdoptedContexts()) {
    if (const auto& hull = data.derived.at(adopted.source).context.hull) state.AdoptContextHull(adopted.context, *hull);
  }
  if (auto moved = detail::TransformOrCopyEntities(destination, operation, paster.Result(), transformation,
                                                   detail::TransformedElements::kCopy);
      !moved) {
    return std::unexpected(std::move(moved.error()));
  }
  // Only the contexts not copied in bulk with their derived data are checked. The skipped ones were valid when
  // captured, since the capture keeps derived data only while the source model has no operation open, and the bulk
  // copy changes nothing in them but ids, materials and layers: capturing derived data in the middle of an
  // operation would let its unchecked records through here.
  std::unordered_set<uint64_t> copied_whole;
  for (const detail::SnapshotPaster::AdoptedContext& adopted : paster.AdoptedContexts()) {
    if (adopted.first) copied_whole.insert(adopted.context);
  }
  std::vector<uint64_t> checked = paster.TouchedContexts();
  std::erase_if(checked, [&](uint64_t context) {
    return (checks == PasteChecks::kByCaller && context == target) || copied_whole.contains(context);
  });
  if (auto invalid = checked.empty() ? std::nullopt : detail::ValidateEntities(state, checked, 1)) {
    return std::unexpected(std::move(*invalid));
  }
  writer.Finish();
  state.NoteContextChange(operation.GetToken(), target,
                          ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology);
  for (const detail::SnapshotPaster::AdoptedContext& adopted : paster.AdoptedContexts()) {
    const EntitySnapshot::Data::CapturedDerived& derived = data.derived.at(adopted.source);
    if (adopted.first) {
      state.AdoptContextDerived(adopted.context, derived.context, *adopted.first, derived.has_box);
    } else {
      state.AdoptContextHull(adopted.context, *derived.context.hull);
    }
  }
  if constexpr (kCheckTrust) CheckAdopted(state, paster.AdoptedContexts());
  data.pasted_ids[state.serial] = std::move(paster.IdMap());
  data.pasted_contexts[state.serial] = std::move(paster.ContextPairs());
  data.pasted_id_offsets[state.serial] = std::move(paster.IdOffsets());
  return paster.Result();
}

}  // namespace detail

RecordRoom EntitySnapshot::MakeRoomToPaste(const Entities& destination, PasteUse use) const {
  if (data_->spent) return {};
  // The contexts copied in bulk enter each record in its kind's list and the elements among them in one more.
  std::atomic<uint64_t> list_ids = 0;
  const bool gives_back = use == PasteUse::kLast && detail::GivesRecordsBack(*data_);
  uint64_t given_back = 0;
  for (const auto& [context, plan] : data_->bulk_plans) {
    if (!plan) continue;
    if (gives_back) given_back += plan->kinds.size();
    const std::span<const EntityType> kinds = plan->kinds;
    parallel::ParallelFor(kinds.size(), [&](size_t begin, size_t end) {
      uint64_t ids = 0;
      for (size_t i = begin; i < end; ++i) ids += detail::IsElementType(kinds[i]) ? 2 : 1;
      list_ids.fetch_add(ids, std::memory_order_relaxed);
    });
  }
  // A last paste's first wave of records takes fresh memory; the later ones reuse what the waves before gave back.
  const uint64_t records = data_->ids.size() - given_back +
                           std::min(given_back, detail::CopiedSource::kWaveChunks * detail::RecordStore::kChunkSize);
  return RecordRoom(destination.GetState(), records, list_ids.load());
}

bool EntitySnapshot::IsSpent() const {
  return data_->spent;
}

std::expected<std::vector<DrawingElement>, ModelError> Entities::PasteEntities(
    const ModelOperation& operation, const EntitySnapshot& snapshot, const cgmath::Affine3<double>& transformation,
    PasteUse use) const {
  return detail::PasteSnapshot(*this, operation, snapshot, transformation, detail::PasteChecks::kTouchedContexts, use);
}

}  // namespace model
