// The third step of a face split: every plane that holds the segment and a neighbouring edge not parallel to it,
// each with one frame and one orientation, in a stable order.
#include "topology/detail/SegmentPlanes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "topology/detail/FaceSplitContext.h"
#include "topology/detail/TopologyRecords.h"

namespace model::detail {
// File-local helpers, named apart from those of the other files compiled in one batch.
namespace segment_planes {

// The plane through the segment and the edge: normal along segment × edge, x axis along the segment; nothing when
// the two are parallel or the edge does not meet the segment's plane.
std::optional<Plane> PlaneWithEdge(const FaceSplitContext& split, EntityId edge) {
  const EdgeRecord& record = StoredEdge(split.state, edge);
  const Point3& from = StoredPosition(split.state, record.start);
  const std::optional<Plane> plane =
      MakePlaneFrame(split.start, split.end - split.start, StoredPosition(split.state, record.end) - from);
  if (!plane || !plane->Contains(from)) return std::nullopt;
  return plane;
}

void FlipPlane(Plane& plane) {
  plane.normal = -plane.normal;
  plane.y_axis = -plane.y_axis;
}

// Distances from the segment's line, and whether a point lies on it.
struct SegmentLine {
  Point3 origin;
  Vector3 direction;
  Vector3 unit;

  SegmentLine(const Point3& start, const Point3& end)
      : origin(start), direction(end - start), unit(direction / cgmath::Length(direction)) {}

  double DistanceOf(const Point3& point) const {
    const Vector3 offset = point - origin;
    return cgmath::Length(offset - unit * cgmath::Dot(offset, unit));
  }
  bool Holds(const Point3& point) const {
    return cgmath::Length(cgmath::Cross(point - origin, direction)) <= kPlanarTolerance * cgmath::Length(direction);
  }
};

// Every edge at a vertex reached along the segment's line, starting from the seeds; only edges along the line
// carry the flood further.
std::set<EntityId> EdgesAroundCollinearChain(FaceSplitContext& split, const SegmentLine& line) {
  std::vector<EntityId> stack = split.SeedVertices();
  std::set<EntityId> visited(stack.begin(), stack.end());
  std::set<EntityId> edges;
  std::vector<EntityId> at_vertex;
  while (!stack.empty()) {
    const EntityId vertex = stack.back();
    stack.pop_back();
    const std::span<const EntityId> found = split.state.EdgesAtVertex(split.context, vertex);
    at_vertex.assign(found.begin(), found.end());
    for (const EntityId edge : at_vertex) {
      if (!edges.insert(edge).second) continue;
      const EdgeRecord& record = StoredEdge(split.state, edge);
      if (!line.Holds(StoredPosition(split.state, record.start)) ||
          !line.Holds(StoredPosition(split.state, record.end))) {
        continue;
      }
      for (const EntityId end : {record.start, record.end}) {
        if (visited.insert(end).second) stack.push_back(end);
      }
    }
  }
  return edges;
}

void AddPlane(FaceSplitContext& split, const SegmentLine& line, EntityId edge) {
  std::optional<Plane> found = PlaneWithEdge(split, edge);
  if (!found) return;
  const EdgeRecord& record = StoredEdge(split.state, edge);
  const double span = std::max(line.DistanceOf(StoredPosition(split.state, record.start)),
                               line.DistanceOf(StoredPosition(split.state, record.end)));
  const auto known = std::ranges::find_if(split.planes, [&](const Plane& p) { return split.EdgeLiesInPlane(p, edge); });
  if (known == split.planes.end()) {
    split.planes.push_back(*found);
    split.plane_spans.push_back(span);
    return;
  }
  const auto k = static_cast<size_t>(known - split.planes.begin());
  if (span <= split.plane_spans[k]) return;
  // A farther edge pins the plane down better; the orientation first found stays.
  if (cgmath::Dot(found->normal, known->normal) < 0.0) FlipPlane(*found);
  *known = *found;
  split.plane_spans[k] = span;
}

// Orders the planes by the context's lowest-numbered edge that lies in each and is not parallel to the segment,
// and turns each to face along segment × that edge; a plane without such an edge is dropped.
void OrderAndOrientPlanes(FaceSplitContext& split) {
  struct OrderedPlane {
    EntityId edge;
    Plane plane;
  };
  std::vector<OrderedPlane> ordered;
  const Vector3 direction = split.end - split.start;
  for (Plane plane : split.planes) {
    // Turning the plane round keeps the distance of every point, so the edges near it stay the same.
    const std::optional<EntityId> lowest = split.state.LowestEdgeInPlaneAcross(
        split.context, plane.origin, plane.normal, kPlanarTolerance, direction,
        [&](EntityId edge) { return split.EdgeLiesInPlane(plane, edge) && PlaneWithEdge(split, edge).has_value(); });
    if (!lowest) continue;
    if (cgmath::Dot(PlaneWithEdge(split, *lowest)->normal, plane.normal) < 0.0) FlipPlane(plane);
    ordered.push_back({*lowest, plane});
  }
  std::ranges::stable_sort(ordered, {}, &OrderedPlane::edge);
  split.planes.clear();
  for (const OrderedPlane& entry : ordered) split.planes.push_back(entry.plane);
}

}  // namespace segment_planes

void CollectSegmentPlanes(FaceSplitContext& split) {
  using namespace segment_planes;
  const SegmentLine line(split.start, split.end);
  for (const EntityId edge : EdgesAroundCollinearChain(split, line)) AddPlane(split, line, edge);
}

void FindSegmentPlanes(FaceSplitContext& split) {
  CollectSegmentPlanes(split);
  segment_planes::OrderAndOrientPlanes(split);
}

}  // namespace model::detail
