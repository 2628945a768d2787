// Clean-up after faces were replaced: edges no face uses and vertices no edge uses.
#include "topology/detail/OrphanCleanup.h"

#include <set>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "topology/detail/CurveChains.h"

namespace model::detail {

void DeleteOrphanedTopology(MutationWriter& writer, const ModelState& state, uint64_t context,
                            std::span<const EntityId> candidate_edges) {
  const ContextContents& contents = state.contexts[context];
  std::set<EntityId> used_edges;
  for (const EntityId use : contents.edge_uses) {
    const EntityRecord* record = state.entities.FindLive(use);
    if (record != nullptr) used_edges.insert(record->payload.Get<EdgeUseRecord>().edge);
  }

  std::set<EntityId> loose_vertices;
  for (const EntityId edge : std::set<EntityId>(candidate_edges.begin(), candidate_edges.end())) {
    if (used_edges.contains(edge)) continue;
    const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
    loose_vertices.insert(record.start);
    loose_vertices.insert(record.end);
    if (record.curve) DissolveCurve(writer, *record.curve);
    writer.Delete(edge);
  }

  for (const EntityId edge : contents.edges) {
    const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
    loose_vertices.erase(record.start);
    loose_vertices.erase(record.end);
  }
  for (const EntityId vertex : loose_vertices) writer.Delete(vertex);
}

}  // namespace model::detail
