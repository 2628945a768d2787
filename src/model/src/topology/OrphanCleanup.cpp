// Clean-up after faces were replaced: edges no face uses and vertices no edge uses.
#include "topology/detail/OrphanCleanup.h"

#include <set>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "topology/detail/CurveChains.h"

namespace model::detail {

// Deletes those candidate edges that have no uses left, then the end vertices that no edge meets
// any more; the faces being removed must lose their edge uses first, or their edges still count as
// used.
void DeleteOrphanedTopology(MutationWriter& writer, ModelState& state, uint64_t context,
                            std::span<const EntityId> candidate_edges) {
  std::set<EntityId> loose_vertices;
  for (const EntityId edge : std::set<EntityId>(candidate_edges.begin(), candidate_edges.end())) {
    if (!state.EdgeUsesAtEdge(context, edge).empty()) continue;
    const EdgeRecord& record = writer.Read(edge).payload.Get<EdgeRecord>();
    loose_vertices.insert(record.start);
    loose_vertices.insert(record.end);
    if (record.curve) DissolveCurve(writer, *record.curve);
    writer.Delete(edge);
  }
  // Vertices wait until the edge loop is done, because two deleted edges can share one; the set
  // holds such a vertex once.
  for (const EntityId vertex : loose_vertices) {
    if (state.EdgesAtVertex(context, vertex).empty()) writer.Delete(vertex);
  }
}

}  // namespace model::detail
