// The shared data of an entity snapshot: copied records by slot, the slot index and the paste memories.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/detail/DerivedEntries.h"
#include "core/detail/EntityRecord.h"
#include "core/detail/ZeroedArray.h"
#include "edits/detail/SnapshotRecords.h"
#include "model/EntitySnapshot.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model {

namespace detail {
// The source that the snapshot's invariant checks name.
inline constexpr std::string_view kEntitySnapshotSource = "src\\model\\src\\EntitySnapshot";
}  // namespace detail

struct EntitySnapshot::Data {
  static constexpr uint32_t kMissing = std::numeric_limits<uint32_t>::max();

  // The derived data of a captured definition context of plain geometry, taken from a model with no operation
  // open, so a valid one: a paste that copies the context's members as one run adopts them and the context's
  // validity instead of computing both again.
  struct CapturedDerived {
    detail::ContextDerivedData context;  // up to date, nothing touched
    std::vector<uint8_t> has_box;        // per captured member of the context, in the members' order
    bool curves = false;                 // the context holds curves, whose boxes are kept apart
  };

  // What a paste that copies a captured definition context's members as one run needs beyond their records:
  // their kinds, and the materials and layers they name.
  struct BulkCopyPlan {
    std::vector<EntityType> kinds;    // per member, in the members' order
    std::vector<EntityId> materials;  // distinct, ascending
    std::vector<EntityId> layers;     // distinct, ascending
  };

  // The slot of a captured id, or kMissing.
  uint32_t SlotOf(EntityId id) const;

  uint64_t source_serial = 0;
  uint64_t source_context = 0;
  std::vector<EntityId> ids;        // capture order; an id's position is its slot
  detail::SnapshotRecords records;  // by slot
  uint64_t dense_base = 0;
  std::vector<uint32_t> dense_slots;                    // slot of dense_base + i
  bool slots_follow_ids = false;                        // instead of the table: dense_base + i is in slot i
  std::unordered_map<uint64_t, uint32_t> hashed_slots;  // instead of the dense table for sparse captures
  std::map<uint64_t, std::vector<EntityId>> contexts;   // captured members per context, ascending
  std::vector<EntityId> roots;                          // the selection, each once, in order
  std::map<uint64_t, CapturedDerived> derived;          // by captured definition context
  // Planned at the capture for each captured definition context whose members have consecutive ids; none for one
  // whose members cannot be copied as one run.
  std::map<uint64_t, std::optional<BulkCopyPlan>> bulk_plans;
  // Per destination model serial: what each captured definition, material and layer became there.
  std::map<uint64_t, std::map<EntityId, EntityId>> pasted_ids;
  // Per destination model serial: the contexts the latest paste there created for definitions.
  std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> pasted_contexts;
  // Per destination model serial: the id offset of each source context that paste copied as one consecutive run.
  std::map<uint64_t, std::map<uint64_t, int64_t>> pasted_id_offsets;
  // A last paste began giving records back: the records may hold holes, and nothing pastes or previews from them.
  bool spent = false;
};

namespace detail {

// Whether the ascending ids run without a gap from the first to the last (none do when empty).
inline bool AreConsecutive(std::span<const EntityId> ascending) {
  return !ascending.empty() && ascending.back().GetValue() - ascending.front().GetValue() + 1 == ascending.size();
}

// The plan for copying the captured `members` (ascending, of one context) as one run, or none when one of them
// is not plain geometry (vertex to face) or names geometry that is not among them. `positions` gives one more than
// each member's position by slot; null when the members are consecutive. Asks the run's stop per block of members
// and fails with StoppedError once it is asked to stop.
[[nodiscard]] std::expected<std::optional<EntitySnapshot::Data::BulkCopyPlan>, ModelError> PlanBulkCopy(
    const EntitySnapshot::Data& data, std::span<const EntityId> members, const ZeroedArray<uint32_t>* positions);

}  // namespace detail
}  // namespace model
