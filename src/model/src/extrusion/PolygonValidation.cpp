// The gate every polygon passes before an extrusion, sweep, bevel or topology rebuild turns it into a face.
#include "extrusion/detail/PolygonValidation.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "derived/detail/SplitSegment.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail::extrusion {
namespace {

// One boundary edge: from point `index` of loop `loop` to the next point of that loop.
struct BoundaryEdge {
  cgmath::Point3<double> start;
  cgmath::Point3<double> end;
  size_t loop = 0;
  size_t index = 0;
};

// The edges of every loop in order, or nothing when a loop is empty or has an edge too short to carry a direction.
std::optional<std::vector<BoundaryEdge>> CollectBoundaryEdges(const PolygonSet& polygon) {
  std::vector<BoundaryEdge> edges;
  for (size_t loop = 0; loop < polygon.size(); ++loop) {
    const auto& points = polygon[loop];
    if (points.empty()) return std::nullopt;
    for (size_t k = 0; k < points.size(); ++k) {
      const cgmath::Point3<double>& next = points[(k + 1) % points.size()];
      if (SamePoint(points[k], next)) return std::nullopt;
      edges.push_back({points[k], next, loop, k});
    }
  }
  return edges;
}

bool FollowEachOther(const BoundaryEdge& a, const BoundaryEdge& b, size_t loop_size) {
  return a.loop == b.loop && (b.index == (a.index + 1) % loop_size || a.index == (b.index + 1) % loop_size);
}

// Neighbouring edges may run on straight, but not back along themselves (a spike).
bool TurnsBack(const BoundaryEdge& a, const BoundaryEdge& b) {
  const cgmath::Vector3<double> d1 = a.end - a.start;
  const cgmath::Vector3<double> d2 = b.end - b.start;
  const bool parallel =
      cgmath::Length(cgmath::Cross(d1, d2)) <= kPlanarTolerance * std::max(cgmath::Length(d1), cgmath::Length(d2));
  return parallel && cgmath::Dot(d1, d2) < 0.0;
}

// Any contact beyond each segment's own two ends, a shared end point included.
bool EdgesTouch(const BoundaryEdge& a, const BoundaryEdge& b, SplitSegment& first, SplitSegment& second) {
  first.start = a.start;
  first.end = a.end;
  first.splits.assign({0.0, 1.0});
  second.start = b.start;
  second.end = b.end;
  second.splits.assign({0.0, 1.0});
  first.AddIntersections(second);
  return first.splits.size() > 2 || second.splits.size() > 2;
}

bool BoundariesStayApart(const PolygonSet& polygon, const std::vector<BoundaryEdge>& edges) {
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(edges.size());
  for (const BoundaryEdge& edge : edges) boxes.push_back(cgmath::BBox3<double>::FromCorners(edge.start, edge.end));
  SplitSegment first;
  SplitSegment second;
  // Neighbouring edges share an end, so their boxes always come near and every spike is still seen.
  for (const auto& [i, j] : NearSegmentPairs(std::move(boxes))) {
    const BoundaryEdge& a = edges[i];
    const BoundaryEdge& b = edges[j];
    if (FollowEachOther(a, b, polygon[a.loop].size())) {
      if (TurnsBack(a, b)) return false;
    } else if (EdgesTouch(a, b, first, second)) {
      return false;
    }
  }
  return true;
}

// Each hole starts inside the outer loop and outside every other hole.
bool HolesNestOnce(const PolygonSet& polygon, const Plane& plane) {
  const std::span<const std::vector<cgmath::Point3<double>>> loops(polygon);
  for (size_t h = 1; h < loops.size(); ++h) {
    const cgmath::Point2<double> first_point = plane.Project(loops[h].front());
    if (!PointInFacePolygon(loops.first(1), plane, first_point)) return false;
    for (size_t j = 1; j < loops.size(); ++j) {
      if (j != h && PointInFacePolygon(loops.subspan(j, 1), plane, first_point)) return false;
    }
  }
  return true;
}

bool LiesInPlane(const std::vector<cgmath::Point3<double>>& loop, const Plane& frame) {
  return std::ranges::all_of(
      loop, [&](const cgmath::Point3<double>& point) { return cgmath::IsFinite(point) && frame.Contains(point); });
}

}  // namespace

std::expected<void, ModelError> ValidatePolygon(const PolygonSet& polygon) {
  const std::optional<cgmath::Vector3<double>> outer_normal =
      polygon.empty() || polygon.front().size() < 3 ? std::nullopt : geometry::PolygonNormal(polygon.front());
  if (!outer_normal) return std::unexpected(ModelError::Geometry("extrusion produces a degenerate polygon"));

  const Plane frame = MakeNormalFrame(polygon.front().front(), *outer_normal);
  for (size_t k = 0; k < polygon.size(); ++k) {
    const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(polygon[k]);
    // A hole at a right angle to the outer loop is as wrong as one wound the same way.
    if (!normal || (k > 0 && cgmath::Dot(*normal, *outer_normal) >= 0.0)) {
      return std::unexpected(ModelError::Geometry("extrusion produces invalid loop winding"));
    }
    if (!LiesInPlane(polygon[k], frame)) {
      return std::unexpected(ModelError::Geometry("extrusion produces nonfinite or nonplanar geometry"));
    }
  }
  if (!HasSimpleBoundaries(polygon, frame)) {
    return std::unexpected(ModelError::Geometry("extrusion produces intersecting polygon boundaries"));
  }
  return {};
}

bool LeavesOuterLoopPlane(const PolygonSet& polygon) {
  const std::optional<cgmath::Vector3<double>> outer_normal =
      polygon.empty() ? std::nullopt : geometry::PolygonNormal(polygon.front());
  if (!outer_normal) return false;
  const Plane frame = MakeNormalFrame(polygon.front().front(), *outer_normal);
  return !std::ranges::all_of(polygon, [&](const auto& loop) { return LiesInPlane(loop, frame); });
}

bool HasSimpleBoundaries(const PolygonSet& polygon, const Plane& plane) {
  const std::optional<std::vector<BoundaryEdge>> edges = CollectBoundaryEdges(polygon);
  return edges && BoundariesStayApart(polygon, *edges) && HolesNestOnce(polygon, plane);
}

}  // namespace model::detail::extrusion
