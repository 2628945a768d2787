// The records whose checks read what an edit touched, found through the context's query indices.
#include "core/validation/detail/TouchedRecords.h"

#include <span>

#include "core/detail/ModelState.h"
#include "core/detail/SortDistinct.h"

namespace model::detail {

// Widens the touched ids in place to the records whose checks depend on them. Touched vertices
// lead to edges, edges to their uses and curves, uses to loops and faces, and loops to faces, so
// each stage must finish before the next reads its list. The ids passed in stay in the result,
// even those not live in the context.
void AddRecordsReadingTouched(ModelState& state, uint64_t context, std::vector<EntityId>& touched) {
  const auto live_here = [&](EntityId id, EntityType type) {
    const EntityRecord* record = state.entities.FindLive(id);
    return record != nullptr && record->type == type && record->HoldsKindOfType() &&
           id.GetValue() < state.owner_contexts.size() && state.owner_contexts[id.GetValue()] == context;
  };
  const auto touched_of = [&](EntityType type) {
    std::vector<EntityId> ids;
    for (const EntityId id : touched) {
      if (live_here(id, type)) ids.push_back(id);
    }
    return ids;
  };
  std::vector<EntityId> edges = touched_of(EntityType::kEdge);
  state.AppendEdgesAtVertices(context, touched_of(EntityType::kVertex), edges);
  // An edge can be touched itself and also be found from its vertices; it should be looked up
  // once.
  SortDistinct(edges);
  std::vector<EntityId> uses = touched_of(EntityType::kEdgeUse);
  state.AppendEdgeUsesAtEdges(context, edges, uses);
  std::vector<EntityId> loops = touched_of(EntityType::kLoop);
  std::vector<EntityId> added;
  for (const EntityId edge : edges) {
    if (const OptionalId curve = state.entities[edge].payload.Get<EdgeRecord>().curve) added.push_back(*curve);
  }
  for (const EntityId use : uses) {
    const EdgeUseRecord& record = state.entities[use].payload.Get<EdgeUseRecord>();
    loops.push_back(record.loop);
    added.push_back(record.face);
  }
  // These loop ids come from touched records or from uses, so each is tested before its payload is
  // read.
  for (const EntityId loop : loops) {
    if (live_here(loop, EntityType::kLoop)) added.push_back(state.entities[loop].payload.Get<LoopRecord>().face);
  }
  for (const std::vector<EntityId>* ids : {&edges, &uses, &loops, &added}) {
    touched.insert(touched.end(), ids->begin(), ids->end());
  }
  SortDistinct(touched);
}

}  // namespace model::detail
