// Region services of the planner, built on region selection and polygon validation.
#include "pushpull/detail/RegionServices.h"

#include <algorithm>
#include <cmath>

#include "extrusion/detail/PolygonValidation.h"
#include "extrusion/detail/RegionSelection.h"
#include "pushpull/detail/PlannerGeometry.h"

namespace model::detail::pushpull {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Every point of a loop on the plane, and every crossing of an edge whose ends lie on opposite sides.
void PlaneCrossings(std::vector<Point>& points, const PolygonSet& loops, const Plane& plane) {
  // Signed distances to the plane decide both cases. Testing p alone covers the vertices, since
  // each one is p exactly once.
  for (const auto& loop : loops) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point& p = loop[i];
      const Point& q = loop[(i + 1) % loop.size()];
      const double sp = cgmath::Dot(p - plane.origin, plane.normal);
      const double sq = cgmath::Dot(q - plane.origin, plane.normal);
      if (std::abs(sp) <= kPlanarTolerance) points.push_back(p);
      // Both ends must lie beyond the tolerance, so a vertex already added as lying on the plane
      // does not yield a second point from its edges.
      if ((sp < -kPlanarTolerance && sq > kPlanarTolerance) || (sq < -kPlanarTolerance && sp > kPlanarTolerance)) {
        // With sp = -1 and sq = 3 the fraction is -1 / -4 = 0.25, a quarter of the way from p to
        // q.
        points.push_back(p + (q - p) * (sp / (sp - sq)));
      }
    }
  }
}

// The border is tested in space with a tolerance, the interior in the plane's own coordinates.
bool OnOrInside(const PolygonSet& polygon, const Plane& plane, const Point& point) {
  return PointOnBoundary(polygon, point) || PointInFacePolygon(polygon, plane, plane.Project(point));
}

}  // namespace

// Treats each edge of a as a measuring line and clips the edges of b that lie on it to its length.
// The results run in the direction of a's edges and are not joined, so a stretch that b covers
// twice is returned twice.
std::vector<PlannedSegment> SharedBoundarySegments(const PolygonSet& a, const PolygonSet& b) {
  std::vector<PlannedSegment> shared;
  for (const auto& loop : a) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point& c = loop[i];
      const Vector span = loop[(i + 1) % loop.size()] - c;
      const double length = cgmath::Length(span);
      // Skips edges too short to give a direction; the negated form also skips a NaN length.
      if (!(length > kPlanarTolerance)) continue;
      const Vector u = span / length;
      for (const auto& other : b) {
        for (size_t k = 0; k < other.size(); ++k) {
          const Point& p = other[k];
          const Point& q = other[(k + 1) % other.size()];
          // Since u has unit length, the length of the cross product is the distance from the line
          // through c. Both ends must be near it, or the edge merely crosses.
          if (cgmath::Length(cgmath::Cross(p - c, u)) > kPlanarTolerance ||
              cgmath::Length(cgmath::Cross(q - c, u)) > kPlanarTolerance) {
            continue;
          }
          const double tp = cgmath::Dot(p - c, u);
          const double tq = cgmath::Dot(q - c, u);
          // The inner min and max make the direction of b's edge irrelevant. For length 10, tp =
          // 12 and tq = 4 give lo = 4 and hi = 10, a shared stretch of 6.
          const double lo = std::max(std::min(tp, tq), 0.0);
          const double hi = std::min(std::max(tp, tq), length);
          // Edges that meet end to end have hi close to lo and are dropped.
          if (hi - lo > kPlanarTolerance) shared.push_back({c + u * lo, c + u * hi});
        }
      }
    }
  }
  return shared;
}

bool PointOnBoundary(const PolygonSet& polygon, const Point& point) {
  for (const auto& loop : polygon) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point& p = loop[i];
      const Vector span = loop[(i + 1) % loop.size()] - p;
      const double length = cgmath::Length(span);
      if (!(length > kPlanarTolerance)) continue;
      const double t = cgmath::Dot(point - p, span) / (length * length);
      // Turns the tolerance from a distance into a fraction of the edge, because t runs from 0 to
      // 1 along it.
      const double margin = kPlanarTolerance / length;
      if (t >= -margin && t <= 1.0 + margin && cgmath::Distance(point, p + span * t) <= kPlanarTolerance) return true;
    }
  }
  return false;
}

// Has three outcomes: a merged polygon, an empty optional when the two simply do not belong
// together, and an error when they do but the union fails. Callers carry on after an empty
// optional and stop on an error.
std::expected<std::optional<PolygonSet>, ModelError> MergeCoplanar(const PolygonSet& a, const PolygonSet& b) {
  if (a.empty() || b.empty()) return std::nullopt;
  const std::optional<Vector> na = OuterNormal(a);
  const std::optional<Vector> nb = OuterNormal(b);
  if (!na || !nb) return std::nullopt;
  const Plane frame_a = MakePolygonFrame(a);
  const Plane frame_b = MakePolygonFrame(b);
  if (!frame_a.Coincides(frame_b) || cgmath::Dot(*na, *nb) < 0.0) return std::nullopt;
  // Sharing a corner is not enough, and polygons that overlap are not neighbours to be joined.
  if (SharedBoundarySegments(a, b).empty() || extrusion::Overlap(a, b, frame_a)) return std::nullopt;
  // Points in frame_a's coordinates can be tested against b as well, because the two planes were
  // found to coincide.
  auto regions = extrusion::SelectValidRegions({a, b}, frame_a, [&](cgmath::Point2<double> p) {
    return PointInFacePolygon(a, frame_a, p) || PointInFacePolygon(b, frame_a, p);
  });
  if (!regions) return std::unexpected(std::move(regions.error()));
  if (regions->size() != 1) {
    return std::unexpected(ModelError::Geometry("extrusion cannot reconstruct a connected coplanar face"));
  }
  return std::move(regions->front());
}

// Collects the points where either outline meets the other's plane, sorts them along the line
// common to both planes and keeps the stretches lying in both polygons. Parallel planes, including
// coincident ones, give an empty list.
std::vector<PlannedSegment> IntersectionSegments(const PolygonSet& a, const PolygonSet& b) {
  if (!OuterNormal(a) || !OuterNormal(b)) return {};
  const Plane frame_a = MakePolygonFrame(a);
  const Plane frame_b = MakePolygonFrame(b);
  const Vector d = cgmath::Cross(frame_a.normal, frame_b.normal);
  if (cgmath::Length(d) <= kPlanarTolerance) return {};
  const Vector u = cgmath::Normalized(d);
  std::vector<Point> points;
  PlaneCrossings(points, a, frame_b);
  PlaneCrossings(points, b, frame_a);
  if (points.empty()) return {};
  const Point first = points.front();
  // The first point is just an origin for measuring along u; another choice would shift the values
  // but not the order.
  std::ranges::stable_sort(points, {}, [&](const Point& p) { return cgmath::Dot(p - first, u); });
  std::vector<PlannedSegment> segments;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[i + 1];
    if (cgmath::Distance(p, q) <= kPlanarTolerance) continue;
    // No outline crosses the line between neighbouring points, so the midpoint speaks for the
    // whole stretch.
    const Point m = p + (q - p) * 0.5;
    if (frame_a.Contains(m) && OnOrInside(a, frame_a, m) && frame_b.Contains(m) && OnOrInside(b, frame_b, m)) {
      segments.push_back({p, q});
    }
  }
  return segments;
}

// The prism's faces cut the other face into pieces that lie wholly inside or outside the prism; a piece whose
// sample point lies strictly inside means shared volume.
std::expected<bool, ModelError> SweptOverlap(const PolygonSet& other, const PolygonSet& moving, double distance) {
  if (auto valid = extrusion::ValidatePolygon(other); !valid) return std::unexpected(std::move(valid.error()));
  const std::optional<Vector> normal = OuterNormal(moving);
  // Without a normal or a distance the sweep has no volume to share.
  if (!normal || distance == 0.0) return false;
  const Plane frame = MakePolygonFrame(other);
  const Plane base = MakePolygonFrame(moving);
  const Vector offset = *normal * distance;

  // The prism consists of the base, its shifted copy and one quad per edge, hole edges included.
  std::vector<PolygonSet> prism{moving, TranslatePolygons(moving, offset)};
  for (const auto& loop : moving) {
    for (size_t i = 0; i < loop.size(); ++i) {
      const Point& p = loop[i];
      const Point& q = loop[(i + 1) % loop.size()];
      prism.push_back({{p, q, q + offset, p + offset}});
    }
  }
  extrusion::PolygonSetList input{other};
  for (const PolygonSet& wall : prism) {
    if (!OuterNormal(wall)) continue;
    // A coplanar wall must be added whole, because IntersectionSegments returns nothing for
    // parallel planes.
    if (MakePolygonFrame(wall).Coincides(frame)) {
      input.push_back(wall);
      continue;
    }
    for (const PlannedSegment& cut : IntersectionSegments(other, wall)) input.push_back({{cut.start, cut.end}});
  }
  // A negative distance sweeps against the normal: -5 gives lo = -5 and hi = 0.
  const double lo = std::min(distance, 0.0);
  const double hi = std::max(distance, 0.0);
  const auto inside_prism = [&](const Point& point) {
    const double h = cgmath::Dot(point - base.origin, *normal);
    // Heights within the tolerance of either end are rejected, so faces that just touch the prism
    // do not count as overlap.
    if (!(h > lo + kPlanarTolerance && h < hi - kPlanarTolerance)) return false;
    // Dropping the point back onto the base reduces the side walls to a flat test against the
    // moving outline.
    const Point foot = point - *normal * h;
    return !PointOnBoundary(moving, foot) && PointInFacePolygon(moving, base, base.Project(foot));
  };
  const extrusion::PolygonSetList regions = extrusion::SelectRegions(input, frame, [&](cgmath::Point2<double> p) {
    if (!PointInFacePolygon(other, frame, p)) return false;
    return inside_prism(frame.origin + frame.x_axis * p.x + frame.y_axis * p.y);
  });
  return !regions.empty();
}

std::expected<TrimmedShell, ModelError> Trim(const std::vector<PolygonSet>&, size_t, double) {
  return std::unexpected(ModelError::Geometry("extrusion cannot trim a closed shell yet"));
}

}  // namespace model::detail::pushpull
