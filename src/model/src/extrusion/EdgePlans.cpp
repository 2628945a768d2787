// How the apply obtains each edge of the new faces: an existing edge between existing vertices is reused, a moved
// edge takes the attributes of the edge it was moved from (never its curve), and a rise from a vertex to its copy is
// soft where a soft edge between the copy's group's faces meets the vertex.
#include <algorithm>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

namespace {

EdgePlan SoftPlan() {
  EdgePlan plan;
  plan.record.soft = true;
  plan.record.smooth = true;
  return plan;
}

}  // namespace

EdgePlan ExtrudeFacesPlanner::CopyOfEdge(EntityId edge) const {
  EdgePlan plan;
  plan.record = state.entities[edge].payload.Get<EdgeRecord>();
  plan.record.curve = std::nullopt;
  return plan;
}

EdgePlan ExtrudeFacesPlanner::PlanEdge(const EdgeKey& key) const {
  if (const auto origin = edge_origins.find(key); origin != edge_origins.end()) {
    // A piece of an edge that is reused still gets an edge of its own, like that edge.
    EdgePlan inherited = PlanEdge(origin->second);
    return inherited.use_existing ? CopyOfEdge(inherited.existing_edge) : inherited;
  }
  if (soft_edges.contains(key)) return SoftPlan();

  const VertexKey& a = key.first;
  const VertexKey& b = key.second;
  if (a.group == b.group || (a.IsMoved() && b.IsMoved())) {
    const std::span<const EntityId> joining = state.EdgesBetween(context, a.vertex, b.vertex);
    if (joining.empty()) return {};
    if (!a.IsMoved()) return {.existing_edge = joining.front(), .use_existing = true, .record = {}};
    return CopyOfEdge(joining.front());
  }
  if (a.vertex != b.vertex) return {};

  // The rise from a vertex to its own copy.
  const int32_t group = std::max(a.group, b.group);
  // Copied: the next query may move the index's views.
  const std::span<const EntityId> at_vertex = state.EdgesAtVertex(context, a.vertex);
  for (const EntityId edge : std::vector<EntityId>(at_vertex.begin(), at_vertex.end())) {
    const EdgeRecord& record = state.entities[edge].payload.Get<EdgeRecord>();
    if (!shared_edges.contains(edge) || !record.soft) continue;
    for (const EntityId use : state.EdgeUsesAtEdge(context, edge)) {
      const auto face = faces.find(state.entities[use].payload.Get<EdgeUseRecord>().face);
      if (face == faces.end() || face->second.group != group) continue;
      EdgePlan plan = SoftPlan();
      plan.record.attributes.Set(&EdgeAttributes::layer, record.attributes->layer);
      return plan;
    }
  }
  return {};
}

}  // namespace model::detail::extrusion
