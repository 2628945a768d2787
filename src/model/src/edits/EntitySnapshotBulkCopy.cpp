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
#include "foundation/parallel/ParallelFor.h"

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

}  // namespace

std::optional<uint64_t> SnapshotPaster::CopyMembersInBulk(std::span<const EntityId> members, uint64_t context) {
  const size_t n = members.size();
  // Members with consecutive ids find their positions from their ids; others through the slot table, which is
  // left all 0 again whatever happens below.
  const bool consecutive = AreConsecutive(members);
  if (!consecutive && member_positions_.empty()) member_positions_ = ZeroedArray<uint32_t>(data_.ids.size());
  std::vector<EntityType> member_kinds(n);
  const auto reset_positions = [&] {
    if (consecutive) return;
    for (const EntityId member : members) member_positions_[data_.SlotOf(member)] = 0;
  };
  parallel::ParallelFor(n, [&](size_t begin, size_t end) {
    for (size_t j = begin; j < end; ++j) {
      const uint32_t slot = SlotOf(members[j]);
      member_kinds[j] = data_.records[slot].type;
      if (!consecutive) member_positions_[slot] = static_cast<uint32_t>(j + 1);
    }
  });
  // The member's position, or kBulkNoPosition for an id that is not a member.
  const auto position_of = [&](EntityId id) -> uint32_t {
    if (consecutive) {
      const uint64_t offset = id.GetValue() - members.front().GetValue();
      return offset < n ? static_cast<uint32_t>(offset) : kBulkNoPosition;
    }
    const uint32_t slot = data_.SlotOf(id);
    return slot == kBulkNoPosition ? kBulkNoPosition : member_positions_[slot] - 1;
  };
  const auto is_member = [&](EntityId id) { return position_of(id) != kBulkNoPosition; };
  std::atomic<bool> allowed = true;
  std::mutex maps_mutex;
  std::map<EntityId, OptionalId> materials;
  std::map<EntityId, OptionalId> layers;
  parallel::ParallelFor(n, [&](size_t begin, size_t end) {
    std::set<EntityId> own_materials;
    std::set<EntityId> own_layers;
    for (size_t j = begin; j < end && allowed.load(std::memory_order_relaxed); ++j) {
      const EntityRecord& record = data_.records[data_.SlotOf(members[j])];
      bool qualifies = BulkCopiesKind(record.type);
      if (qualifies) {
        MapBulkReferences(record.payload, record.type, [&](EntityId id) {
          qualifies = qualifies && is_member(id);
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
    const std::scoped_lock lock(maps_mutex);
    for (const EntityId material : own_materials) materials.try_emplace(material);
    for (const EntityId layer : own_layers) layers.try_emplace(layer);
  });
  if (!allowed.load()) {
    reset_positions();
    return std::nullopt;
  }

  for (auto& [source, mapped] : materials) mapped = MapMaterial(source);
  for (auto& [source, mapped] : layers) mapped = MapLayer(source);
  const uint64_t first = writer_.AddContents(context, member_kinds).GetValue();
  // The placeholders were made by this writer's scope in a context nothing else refers to yet: they are filled in
  // place, with no before-image to keep and no index to update.
  parallel::ParallelFor(n, [&](size_t begin, size_t end) {
    for (size_t j = begin; j < end; ++j) {
      const EntityRecord& captured = data_.records[data_.SlotOf(members[j])];
      EntityRecord& copy = state_.entities[EntityId(first + j)];
      copy.payload = captured.payload;
      MapBulkReferences(copy.payload, captured.type, [&](EntityId id) { return EntityId(first + position_of(id)); });
      if (const OptionalId* material = MaterialSlot(copy); material && *material) {
        SetMaterial(copy, materials.at(**material));
      }
      if (const OptionalId* layer = LayerSlot(copy); layer && *layer) SetLayer(copy, layers.at(**layer));
    }
  });
  reset_positions();
  return first;
}

}  // namespace model::detail
