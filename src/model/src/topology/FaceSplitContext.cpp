// The working state of one face split and the questions its steps share.
#include "topology/detail/FaceSplitContext.h"

#include <algorithm>

#include "core/detail/ModelState.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {

FaceSplitContext::FaceSplitContext(ModelState& state, uint64_t context, const Point3& start, const Point3& end,
                                   std::optional<EntityId> material, bool soft, bool smooth, bool hidden,
                                   std::optional<EntityId> layer, const FaceFillPolicy& face_fill)
    : state(state),
      context(context),
      start(start),
      end(end),
      material(material),
      soft(soft),
      smooth(smooth),
      hidden(hidden),
      layer(layer),
      face_fill(face_fill),
      writer(state) {}

const ContextContents& FaceSplitContext::Contents() const {
  return state.contexts[context];
}

// The liveness test comes first because the edge's record is read right after it. Edges are
// straight, so two ends in the plane put the whole edge in it.
bool FaceSplitContext::EdgeLiesInPlane(const Plane& plane, EntityId edge) const {
  if (!IsLiveEdgeOf(state, context, edge)) return false;
  const EdgeRecord& record = StoredEdge(state, edge);
  return plane.Contains(StoredPosition(state, record.start)) && plane.Contains(StoredPosition(state, record.end));
}

std::vector<EntityId> FaceSplitContext::SeedVertices() const {
  std::set<EntityId> seeds;
  AddEdgeEndpoints(state, segment_edges, seeds);
  for (const auto& [edge, pieces] : replacements) {
    // An edge replaced by a single piece was not cut and adds no seeds. One cut into two pieces
    // adds three vertices: its ends and the cut point.
    if (pieces.size() > 1) AddEdgeEndpoints(state, pieces, seeds);
  }
  return {seeds.begin(), seeds.end()};
}

// True when the segment became one new edge that cuts nothing, passes through no existing vertex
// and has a free end. Such an edge cannot close an outline.
bool FaceSplitContext::OnlyGrowsChain() const {
  if (segment_edges.size() != 1 || !first_piece_new || !crossing_vertices.empty()) return false;
  if (std::ranges::any_of(replacements, [](const auto& entry) { return entry.second.size() > 1; })) return false;
  const EdgeRecord& edge = StoredEdge(state, segment_edges.front());
  // The new edge is itself listed at both of its ends, so a count of 1 means that no other edge
  // meets it there.
  return state.EdgesAtVertex(context, edge.start).size() == 1 || state.EdgesAtVertex(context, edge.end).size() == 1;
}

// Adds to what `vertices` already holds; a vertex shared by several edges is kept once.
void AddEdgeEndpoints(const ModelState& state, std::span<const EntityId> edges, std::set<EntityId>& vertices) {
  for (const EntityId edge : edges) {
    const EdgeRecord& record = StoredEdge(state, edge);
    vertices.insert(record.start);
    vertices.insert(record.end);
  }
}

}  // namespace model::detail
