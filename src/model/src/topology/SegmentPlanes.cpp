// The third step of a face split: every plane that holds the segment and a neighbouring edge not parallel to it,
// each with one frame and one orientation, in a stable order.
#include "topology/detail/SegmentPlanes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"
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

// The Newell normal of the face's outer loop, taken about its first corner so that distance from the origin costs
// no digits.
std::optional<Vector3> OuterLoopNormal(const ModelState& state, EntityId face) {
  const FaceRecord& record = std::as_const(state.entities)[face].payload.Get<FaceRecord>();
  if (record.loops.empty()) return std::nullopt;
  const std::vector<EntityId> corners = LoopVertices(state, record.loops.front());
  if (corners.empty()) return std::nullopt;
  const Point3& first = StoredPosition(state, corners.front());
  std::vector<Point3> shifted;
  shifted.reserve(corners.size());
  for (const EntityId corner : corners) shifted.push_back(Point3{} + (StoredPosition(state, corner) - first));
  return geometry::PolygonNormal(shifted);
}

// The faces along the edge, or along the edge it is a piece of, ascending: the faces of a split edge run along the
// edge as it was until the split patches them.
std::vector<EntityId> FacesAlong(FaceSplitContext& split, EntityId edge) {
  EntityId along = edge;
  for (const auto& [split_edge, pieces] : split.replacements) {
    if (pieces.size() > 1 && std::ranges::find(pieces, edge) != pieces.end()) along = split_edge;
  }
  std::vector<EntityId> faces;
  for (const EntityId use : split.state.EdgeUsesAtEdge(split.context, along)) {
    const EntityRecord* record = split.state.entities.FindLive(use);
    if (record != nullptr) faces.push_back(record->payload.Get<EdgeUseRecord>().face);
  }
  std::ranges::sort(faces);
  return faces;
}

// The plane through the segment and the edge, taken from the lowest-numbered face along the edge whose plane holds
// the segment when there is one. Spanned by a short segment far from the origin, the plane would tilt by more than
// the tolerance across the face, and the face's other edges would seem to lie in planes of their own.
std::optional<Plane> PlaneThroughEdge(FaceSplitContext& split, EntityId edge) {
  std::optional<Plane> spanned = PlaneWithEdge(split, edge);
  if (!spanned) return std::nullopt;
  const std::vector<EntityId> faces = FacesAlong(split, edge);
  const Point3& on_edge = StoredPosition(split.state, StoredEdge(split.state, edge).start);
  for (const EntityId face : faces) {
    if (split.state.entities.FindLive(face) == nullptr) continue;
    const std::optional<Vector3> normal = OuterLoopNormal(split.state, face);
    if (!normal) continue;
    const Vector3 facing = cgmath::Dot(*normal, spanned->normal) < 0.0 ? -*normal : *normal;
    const Plane held{on_edge, facing, {}, {}};
    if (!held.Contains(split.start) || !held.Contains(split.end)) continue;
    // The segment's start dropped onto the face's plane, the x axis along the segment as the plane sees it.
    const Point3 origin = split.start - facing * cgmath::Dot(split.start - on_edge, facing);
    const Vector3 along = split.end - split.start;
    const std::optional<Plane> framed =
        MakePlaneFrame(origin, along - facing * cgmath::Dot(along, facing), cgmath::Cross(facing, along));
    if (framed) return framed;
  }
  return spanned;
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
  std::optional<Plane> found = PlaneThroughEdge(split, edge);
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
