// Where planar polygons meet: plane crossings, shared cut segments and the intersection test built on them.
#include "extrusion/detail/PolygonCuts.h"

#include <algorithm>
#include <cmath>

#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail::extrusion {
namespace {

using Point3D = cgmath::Point3<double>;

Point3D Midpoint(const Point3D& p, const Point3D& q) {
  return p + (q - p) * 0.5;
}

// The boundary is tested first, so a point within tolerance of an edge counts as inside however
// the area test would decide it.
bool OnOrInside(const PolygonSet& polygon, const Plane& frame, const Point3D& point) {
  return PointOnBoundary(polygon, point) || PointInFacePolygon(polygon, frame, frame.Project(point));
}

}  // namespace

std::optional<Plane> FaceFrame(const PolygonSet& polygon) {
  if (polygon.empty() || !geometry::PolygonNormal(polygon.front())) return std::nullopt;
  return MakePolygonFrame(polygon);
}

// Grows the box by each point and by its foot on the frame's plane, so it also covers the
// flattened polygon when points lie slightly off that plane.
cgmath::BBox3<double> FaceReach(const PolygonSet& polygon, const Plane& frame) {
  cgmath::BBox3<double> box;
  for (const std::vector<Point3D>& loop : polygon) {
    for (const Point3D& point : loop) {
      box.Grow(point);
      box.Grow(point - frame.normal * cgmath::Dot(point - frame.origin, frame.normal));
    }
  }
  return box;
}

// Appends to `points` without clearing it, so calls can be combined. Only the start of each edge
// is tested for lying on the plane, so a vertex is not added again by the edge that ends there.
void PlaneCrossings(std::vector<Point3D>& points, std::span<const std::vector<Point3D>> loops, const Plane& plane) {
  for (const std::vector<Point3D>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point3D& p = loop[k];
      const Point3D& q = loop[(k + 1) % loop.size()];
      const double sp = cgmath::Dot(p - plane.origin, plane.normal);
      const double sq = cgmath::Dot(q - plane.origin, plane.normal);
      if (std::abs(sp) <= kPlanarTolerance) points.push_back(p);
      // Both ends must be clearly off the plane, on opposite sides, so the divisor cannot be near
      // zero. Distances -1 and 3 put the crossing a quarter of the way from p to q.
      if ((sp < -kPlanarTolerance && sq > kPlanarTolerance) || (sq < -kPlanarTolerance && sp > kPlanarTolerance)) {
        points.push_back(p + (q - p) * (sp / (sp - sq)));
      }
    }
  }
}

// Returns nothing for parallel planes, even coinciding ones; PolygonsIntersect handles those
// separately.
CutSegments IntersectionSegments(const PolygonSet& a, const Plane& frame_a, const PolygonSet& b, const Plane& frame_b) {
  const cgmath::Vector3<double> direction = cgmath::Cross(frame_a.normal, frame_b.normal);
  const double length = cgmath::Length(direction);
  if (length <= kPlanarTolerance) return {};
  const cgmath::Vector3<double> along = direction / length;

  std::vector<Point3D> candidates;
  // Both polygons' crossings lie near the common line of the two planes, so one list sorted along
  // it holds every place where either polygon can begin or end.
  PlaneCrossings(candidates, a, frame_b);
  PlaneCrossings(candidates, b, frame_a);
  if (candidates.empty()) return {};
  const Point3D first = candidates.front();
  std::ranges::stable_sort(candidates, {}, [&](const Point3D& p) { return cgmath::Dot(p - first, along); });

  CutSegments segments;
  for (size_t k = 1; k < candidates.size(); ++k) {
    const Point3D& p = candidates[k - 1];
    const Point3D& q = candidates[k];
    if (cgmath::Distance(p, q) <= kPlanarTolerance) continue;
    // No boundary crosses the line between neighbouring candidates, so the middle speaks for the
    // whole piece. If a covers 0 to 4 and b covers 2 to 6, the middles are 1, 3 and 5, and only
    // the piece from 2 to 4 is kept.
    const Point3D middle = Midpoint(p, q);
    if (frame_a.Contains(middle) && OnOrInside(a, frame_a, middle) && frame_b.Contains(middle) &&
        OnOrInside(b, frame_b, middle)) {
      segments.push_back({p, q});
    }
  }
  return segments;
}

CutSegments PolygonIntersectionSegments(const PolygonSet& a, const PolygonSet& b) {
  const std::optional<Plane> frame_a = FaceFrame(a);
  const std::optional<Plane> frame_b = FaceFrame(b);
  if (!frame_a || !frame_b) return {};
  return IntersectionSegments(a, *frame_a, b, *frame_b);
}

bool PointOnBoundary(std::span<const std::vector<Point3D>> loops, const Point3D& point) {
  for (const std::vector<Point3D>& loop : loops) {
    for (size_t k = 0; k < loop.size(); ++k) {
      const Point3D& p = loop[k];
      const cgmath::Vector3<double> edge = loop[(k + 1) % loop.size()] - p;
      const double length = cgmath::Length(edge);
      // Too short to divide by.
      if (length <= kPlanarTolerance) continue;
      const double t = cgmath::Dot(point - p, edge) / (length * length);
      // The tolerance as a fraction of the edge, since t runs from 0 to 1: on an edge of length 2
      // it is half the tolerance.
      const double slack = kPlanarTolerance / length;
      if (t >= -slack && t <= 1.0 + slack && cgmath::Distance(point, p + edge * t) <= kPlanarTolerance) return true;
    }
  }
  return false;
}

// A polygon without a usable frame intersects nothing.
bool PolygonsIntersect(const PolygonSet& a, const PolygonSet& b) {
  const std::optional<Plane> frame_a = FaceFrame(a);
  const std::optional<Plane> frame_b = FaceFrame(b);
  if (!frame_a || !frame_b) return false;
  // In one plane only shared area counts, so faces side by side with a common edge do not
  // intersect.
  if (frame_a->Coincides(*frame_b)) return Overlap(a, b, *frame_a);
  return std::ranges::any_of(IntersectionSegments(a, *frame_a, b, *frame_b), [&](const std::vector<Point3D>& cut) {
    const Point3D middle = Midpoint(cut[0], cut[1]);
    // A cut along both boundaries is just a shared edge. An edge of one polygon that lies across
    // the inside of the other still counts.
    return !(PointOnBoundary(a, middle) && PointOnBoundary(b, middle));
  });
}

}  // namespace model::detail::extrusion
