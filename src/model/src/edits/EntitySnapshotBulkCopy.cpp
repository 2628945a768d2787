// Copying the captured members of a definition's context in bulk: one run of consecutive new records, with every
// reference computed from the position of the member it names, in parallel over large contents.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "core/detail/ElementAttributes.h"
#include "edits/detail/SnapshotPaster.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "model/StopCheck.h"

namespace model::detail {
namespace {

constexpr uint32_t kBulkNoPosition = EntitySnapshot::Data::kMissing;

// Only plain geometry (vertex to face) can be numbered by position; anything else needs the paste's own walk.
bool BulkCopiesKind(EntityType type) {
  return static_cast<uint32_t>(type) <= static_cast<uint32_t>(EntityType::kFace);
}

// Passes every reference a geometry payload holds to another record of its context through `map` (an EntityId to
// an EntityId) and stores the result; for a const payload the results are dropped, so the same walk tests them.
template <typename Payload, typename Map>
requires std::is_same_v<std::remove_const_t<Payload>, EntityPayload>
void MapBulkReferences(Payload& payload, EntityType type, Map&& map) {
  constexpr bool kWritable = !std::is_const_v<Payload>;
  const auto pass = [&](auto& field) {
    const EntityId mapped = map(EntityId(field));
    if constexpr (kWritable) field = mapped;
  };
  switch (type) {
    case EntityType::kEdge: {
      auto& edge = payload.template Get<EdgeRecord>();
      pass(edge.start);
      pass(edge.end);
      if (edge.curve) {
        const EntityId curve = map(*edge.curve);
        if constexpr (kWritable) edge.curve = curve;
      }
      break;
    }
    case EntityType::kCurve:
      for (auto& edge : payload.template Get<CurveRecord>().edges) pass(edge);
      break;
    case EntityType::kArcCurve:
      for (auto& edge : payload.template Get<ArcCurveRecord>().edges) pass(edge);
      break;
    case EntityType::kEdgeUse: {
      auto& use = payload.template Get<EdgeUseRecord>();
      pass(use.edge);
      pass(use.loop);
      pass(use.face);
      break;
    }
    case EntityType::kLoop: {
      auto& loop = payload.template Get<LoopRecord>();
      pass(loop.face);
      for (auto& use : loop.edge_uses) pass(use);
      break;
    }
    case EntityType::kFace:
      for (auto& loop : payload.template Get<FaceRecord>().loops) pass(loop);
      break;
    default:
      break;
  }
}

// The member's position, or kBulkNoPosition for an id that is not a member: from the id when the members are
// consecutive, else through the slot table of positions.
uint32_t PositionOf(const EntitySnapshot::Data& data, std::span<const EntityId> members,
                    const ZeroedArray<uint32_t>* positions, EntityId id) {
  if (positions == nullptr) {
    const uint64_t offset = id.GetValue() - members.front().GetValue();
    return offset < members.size() ? static_cast<uint32_t>(offset) : kBulkNoPosition;
  }
  const uint32_t slot = data.SlotOf(id);
  return slot == kBulkNoPosition ? kBulkNoPosition : (*positions)[slot] - 1;
}

// Members per stop check of the planning pass.
constexpr size_t kMembersPerStopCheck = 4096;

}  // namespace

std::expected<std::optional<EntitySnapshot::Data::BulkCopyPlan>, ModelError> PlanBulkCopy(
    const EntitySnapshot::Data& data, std::span<const EntityId> members, const ZeroedArray<uint32_t>* positions) {
  const size_t n = members.size();
  EntitySnapshot::Data::BulkCopyPlan plan;
  parallel::ReserveMapped(plan.kinds, n);
  plan.kinds.resize(n);
  std::atomic<bool> allowed = true;
  std::atomic<bool> stopped = false;
  std::mutex sets_mutex;
  std::set<EntityId> materials;
  std::set<EntityId> layers;
  parallel::ParallelFor(n, [&](size_t begin, size_t end) {
    std::set<EntityId> own_materials;
    std::set<EntityId> own_layers;
    for (size_t j = begin; j < end && allowed.load(std::memory_order_relaxed); ++j) {
      if ((j - begin) % kMembersPerStopCheck == 0 && StopRequested()) {
        stopped.store(true, std::memory_order_relaxed);
        allowed.store(false, std::memory_order_relaxed);
        break;
      }
      const EntityRecord& record = data.records[data.SlotOf(members[j])];
      plan.kinds[j] = record.type;
      bool qualifies = BulkCopiesKind(record.type);
      if (qualifies) {
        MapBulkReferences(record.payload, record.type, [&](EntityId id) {
          qualifies = qualifies && PositionOf(data, members, positions, id) != kBulkNoPosition;
          return id;
        });
        if (const OptionalId* material = MaterialSlot(record); material && *material) {
          own_materials.insert(**material);
        }
      }
      if (const OptionalId* layer = LayerSlot(record); layer && *layer) {
        own_layers.insert(**layer);
      }
      if (!qualifies) allowed.store(false, std::memory_order_relaxed);
    }
    const std::scoped_lock lock(sets_mutex);
    materials.insert(own_materials.begin(), own_materials.end());
    layers.insert(own_layers.begin(), own_layers.end());
  });
  if (stopped.load()) return std::unexpected(StoppedError());
  if (!allowed.load()) return std::nullopt;
  plan.materials.assign(materials.begin(), materials.end());
  plan.layers.assign(layers.begin(), layers.end());
  return plan;
}

std::optional<uint64_t> SnapshotPaster::CopyMembersInBulk(std::span<const EntityId> members, uint64_t captured,
                                                          uint64_t context) {
  // Members with consecutive ids find their positions from their ids; others through the slot table, which is
  // left all 0 again whatever happens below.
  const bool consecutive = AreConsecutive(members);
  const ZeroedArray<uint32_t>* positions = consecutive ? nullptr : &member_positions_;
  const auto reset_positions = [&] {
    if (consecutive) return;
    for (const EntityId member : members) member_positions_[data_.SlotOf(member)] = 0;
  };
  // The capture planned the copy of consecutive members; others are planned here, once their positions are known.
  std::optional<EntitySnapshot::Data::BulkCopyPlan> planned_here;
  const EntitySnapshot::Data::BulkCopyPlan* plan = nullptr;
  if (const auto found = data_.bulk_plans.find(captured); found != data_.bulk_plans.end() && consecutive) {
    if (!found->second) return std::nullopt;
    plan = &*found->second;
  } else {
    if (!consecutive) {
      if (member_positions_.empty()) member_positions_ = ZeroedArray<uint32_t>(data_.ids.size());
      parallel::ParallelFor(members.size(), [&](size_t begin, size_t end) {
        for (size_t j = begin; j < end; ++j) member_positions_[SlotOf(members[j])] = static_cast<uint32_t>(j + 1);
      });
    }
    auto made = PlanBulkCopy(data_, members, positions);
    if (!made || !*made) {
      if (!made) failure_ = std::move(made.error());
      reset_positions();
      return std::nullopt;
    }
    planned_here = std::move(**made);
    plan = &*planned_here;
  }

  std::map<EntityId, OptionalId> materials;
  std::map<EntityId, OptionalId> layers;
  for (const EntityId material : plan->materials) materials.emplace(material, MapMaterial(material));
  for (const EntityId layer : plan->layers) layers.emplace(layer, MapLayer(layer));
  // The records are written once, straight into the new context's fresh records: nothing else refers to them
  // yet, so there is no before-image to keep and no index to update.
  const uint64_t first = state_.entities.Count();
  // A last paste takes each captured record over and gives back each whole chunk of them as soon as it is copied,
  // and the next wave of new records reuses its memory: a large paste then never holds its records twice.
  const bool spending = spendable_ != nullptr && consecutive;
  const auto fill = [&](uint64_t j, EntityPayload& payload) {
    const uint32_t slot = data_.SlotOf(members[j]);
    const EntityType type = data_.records[slot].type;
    if (spending) {
      payload = std::move(spendable_->records[slot].payload);
    } else {
      payload = data_.records[slot].payload;
    }
    MapBulkReferences(payload, type,
                      [&](EntityId id) { return EntityId(first + PositionOf(data_, members, positions, id)); });
    if (const OptionalId* material = MaterialSlot(payload); material && *material) {
      SetMaterial(payload, materials.at(**material));
    }
    if (const OptionalId* layer = LayerSlot(payload); layer && *layer) SetLayer(payload, layers.at(**layer));
  };
  CopiedSource source;
  if (spending) {
    const uint32_t first_slot = data_.SlotOf(members.front());
    spendable_->spent = true;
    source.phase = data_.records.StoreIdOf(first_slot);
    source.written = [this, first_slot](uint64_t begin, uint64_t end) {
      spendable_->records.ReleaseWholeChunks(first_slot + begin, first_slot + end);
    };
  }
  writer_.AddContents(context, plan->kinds, fill, source);
  reset_positions();
  return first;
}

}  // namespace model::detail
