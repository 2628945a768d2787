// The walk along the boundary of the region on one side of an edge, within a plane of a drawing context.
#include "topology/detail/BoundaryWalk.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace boundary_walk {

struct WalkCandidate {
  double angle;
  EntityId edge;
  bool reversed;  // the candidate leaves the head along the edge from its end vertex

  // By angle, then edge id, then direction.
  friend auto operator<=>(const WalkCandidate&, const WalkCandidate&) = default;
};

bool IsUsableWalkEdge(const ModelState& state, uint64_t context, const Plane& plane, EntityId edge) {
  if (!IsLiveEdgeOf(state, context, edge)) return false;
  const EdgeRecord& record = StoredEdge(state, edge);
  return plane.Contains(StoredPosition(state, record.start)) && plane.Contains(StoredPosition(state, record.end));
}

}  // namespace boundary_walk

void CollectBoundaryEdges(ModelState& state, uint64_t context, const Plane& plane, EntityId edge, bool reversed,
                          std::unordered_set<EntityId>& edges) {
  WalkedHalfEdges walked;
  CollectBoundaryEdges(state, context, plane, edge, reversed, edges, walked);
}

void CollectBoundaryEdges(ModelState& state, uint64_t context, const Plane& plane, EntityId edge, bool reversed,
                          std::unordered_set<EntityId>& edges, WalkedHalfEdges& taken) {
  using namespace boundary_walk;
  if (state.entities.Find(edge) == nullptr) return;
  std::vector<WalkCandidate> candidates;
  while (taken.insert(edge.GetValue() * 2 + (reversed ? 1 : 0)).second) {
    const EdgeRecord& walked = StoredEdge(state, edge);
    for (const EntityId twin : state.EdgesBetween(context, walked.start, walked.end)) {
      if (IsUsableWalkEdge(state, context, plane, twin)) edges.insert(twin);
    }

    const EntityId head = reversed ? walked.start : walked.end;
    const cgmath::Point2<double> head_point = plane.Project(StoredPosition(state, head));
    candidates.clear();
    for (const EntityId next : state.EdgesAtVertex(context, head)) {
      if (!IsUsableWalkEdge(state, context, plane, next)) continue;
      const EdgeRecord& record = StoredEdge(state, next);
      if (record.start == record.end) continue;
      const bool leaves_from_end = record.start != head;
      const cgmath::Point2<double> other =
          plane.Project(StoredPosition(state, leaves_from_end ? record.start : record.end));
      candidates.push_back({std::atan2(other.y - head_point.y, other.x - head_point.x), next, leaves_from_end});
    }
    std::ranges::sort(candidates);

    // The reverse of the arrival, and the candidate just before it in angle order: the sharpest left turn.
    const auto back = std::ranges::find_if(
        candidates, [&](const WalkCandidate& c) { return c.edge == edge && c.reversed != reversed; });
    if (back == candidates.end()) return;
    const WalkCandidate& next = back == candidates.begin() ? candidates.back() : *std::prev(back);
    edge = next.edge;
    reversed = next.reversed;
  }
}

}  // namespace model::detail
