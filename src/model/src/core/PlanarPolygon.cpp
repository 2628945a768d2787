// The planar code's shared predicates and frames: point equality, plane frames, projection, 2D area and point tests.
#include "core/detail/PlanarPolygon.h"

#include <algorithm>
#include <cmath>

#include "core/detail/Check.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {

using Point2D = cgmath::Point2<double>;

// The even-odd crossing count of a horizontal ray from `point` towards +x, over the closed polygon whose vertex i
// is point_at(i). A vertex exactly at the ray's height counts as below it.
template <typename PointAt>
bool CrossesOddly(size_t count, PointAt point_at, const Point2D& point) {
  if (count == 0) return false;
  bool inside = false;
  // Starting from the last vertex makes the closing edge the first one tested, so a loop need not
  // repeat its first point.
  Point2D previous = point_at(count - 1);
  for (size_t i = 0; i < count; ++i) {
    const Point2D current = point_at(i);
    // The height test passes only for an edge with one end above the ray and one not, so
    // horizontal edges drop out before the division by their zero height. For the edge (4,0) to
    // (4,2) and the point (1,1) the crossing lies at x = 4, right of the point, and flips the
    // result.
    if ((current.y > point.y) != (previous.y > point.y) &&
        point.x < (previous.x - current.x) * (point.y - current.y) / (previous.y - current.y) + current.x) {
      inside = !inside;
    }
    previous = current;
  }
  return inside;
}

bool ProjectedLoopHolds(const std::vector<cgmath::Point3<double>>& loop, const Plane& plane, const Point2D& point) {
  return CrossesOddly(
      loop.size(), [&](size_t i) { return plane.Project(loop[i]); }, point);
}

}  // namespace

// Not transitive: a chain of points each the same as the next can end farther apart than the
// tolerance.
bool SamePoint(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  return cgmath::Distance(a, b) <= kPlanarTolerance;
}

// The dot product is a distance only while the normal has unit length.
bool Plane::Contains(const cgmath::Point3<double>& point) const {
  return std::abs(cgmath::Dot(point - origin, normal)) <= kPlanarTolerance;
}

// The absolute value lets planes with opposite normals coincide, so a match says nothing about
// which way they face.
bool Plane::Coincides(const Plane& other) const {
  return std::abs(cgmath::Dot(normal, other.normal)) >= kParallelNormalDot &&
         std::abs(cgmath::Dot(other.origin - origin, normal)) <= kPlanarTolerance;
}

Point2D Plane::Project(const cgmath::Point3<double>& point) const {
  const cgmath::Vector3<double> offset = point - origin;
  return {cgmath::Dot(offset, x_axis), cgmath::Dot(offset, y_axis)};
}

// Derives both axes from a unit normal without a square root. Taking s with the sign of n.z keeps
// s + n.z at least 1 in magnitude, so the division is sound even for a normal straight down:
// (0,0,-1) gives x (1,0,0) and y (0,-1,0), still right-handed.
Plane MakeNormalFrame(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& normal) {
  const cgmath::Vector3<double>& n = normal;
  const double s = std::signbit(n.z) ? -1.0 : 1.0;
  const double a = -1.0 / (s + n.z);
  const double b = n.x * n.y * a;
  return {origin, n, {1.0 + s * n.x * n.x * a, s * b, -s * n.x}, {b, s + n.y * n.y * a, -n.y}};
}

// The helper axis must not run nearly parallel to the normal, or the cross product would be too
// short to normalise. A normal of (0,0,1) gets x (0,1,0) and y (-1,0,0), a quarter turn from
// MakeNormalFrame's axes, so 2D points from the two frames do not mix.
Plane MakeAuxiliaryAxisFrame(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& normal) {
  const cgmath::Vector3<double> helper =
      std::abs(normal.x) < 0.9 ? cgmath::Vector3<double>{1, 0, 0} : cgmath::Vector3<double>{0, 1, 0};
  const cgmath::Vector3<double> across = cgmath::Cross(normal, helper);
  const cgmath::Vector3<double> x_axis = across / cgmath::Length(across);
  return {origin, normal, x_axis, cgmath::Cross(normal, x_axis)};
}

// Only the outer loop, which comes first, decides the normal and origin; holes are not looked at.
Plane MakePolygonFrame(const PolygonSet& polygons) {
  const std::optional<cgmath::Vector3<double>> normal =
      polygons.empty() ? std::nullopt : geometry::PolygonNormal(polygons.front());
  QUARVEL_CHECK(normal.has_value(), "src/model/src/derived/PlanarPolygon",
                "polygon frame of an outer loop of {} points without a normal",
                uint64_t{polygons.empty() ? 0 : polygons.front().size()});
  return MakeNormalFrame(polygons.front().front(), *normal);
}

std::optional<Plane> MakePlaneFrame(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& u,
                                    const cgmath::Vector3<double>& v) {
  const cgmath::Vector3<double> n = cgmath::Cross(u, v);
  const double length = cgmath::Length(n);
  // The cross product's length over both input lengths is the sine of the angle between u and v,
  // so the test below judges direction and not size. A zero-length input fails it as well, before
  // any division.
  const double u_length = cgmath::Length(u);
  // Written as "not above" so that NaN input yields no frame either.
  if (!(length > kPlanarTolerance * u_length * cgmath::Length(v))) return std::nullopt;
  const cgmath::Vector3<double> normal = n / length;
  const cgmath::Vector3<double> x_axis = u / u_length;
  return Plane{origin, normal, x_axis, cgmath::Cross(normal, x_axis)};
}

cgmath::BBox3<double> PolygonsBounds(const PolygonSet& polygons) {
  cgmath::BBox3<double> bounds = cgmath::BBox3<double>::Empty();
  for (const auto& loop : polygons) {
    for (const cgmath::Point3<double>& point : loop) bounds.Grow(point);
  }
  return bounds;
}

// Positive for counterclockwise loops, negative for clockwise: the unit square from (0,0) through
// (1,0) sums to 2 and returns 1.
double SignedArea2D(std::span<const Point2D> polygon) {
  if (polygon.size() < 3) return 0.0;
  double twice_area = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point2D& p = polygon[i];
    const Point2D& q = polygon[(i + 1) % polygon.size()];
    twice_area += p.x * q.y - q.x * p.y;
  }
  return 0.5 * twice_area;
}

bool PointInPolygon2D(std::span<const Point2D> polygon, const Point2D& point) {
  return CrossesOddly(
      polygon.size(), [&](size_t i) { return polygon[i]; }, point);
}

// The first loop is the outer boundary and the rest are holes. The empty check must come first,
// because subspan(1) needs at least one loop.
bool PointInFacePolygon(std::span<const std::vector<cgmath::Point3<double>>> loops, const Plane& plane,
                        const Point2D& point) {
  if (loops.empty() || !ProjectedLoopHolds(loops.front(), plane, point)) return false;
  return std::ranges::none_of(loops.subspan(1),
                              [&](const auto& hole) { return ProjectedLoopHolds(hole, plane, point); });
}

// Projects each vertex once up front, so repeated Holds calls skip the projection that
// PointInFacePolygon redoes for every point.
ProjectedFacePolygon::ProjectedFacePolygon(const PolygonSet& loops, const Plane& plane) {
  loops_.reserve(loops.size());
  for (const std::vector<cgmath::Point3<double>>& loop : loops) {
    std::vector<Point2D>& projected = loops_.emplace_back();
    projected.reserve(loop.size());
    for (const cgmath::Point3<double>& point : loop) projected.push_back(plane.Project(point));
  }
}

bool ProjectedFacePolygon::Holds(const Point2D& point) const {
  if (loops_.empty() || !PointInPolygon2D(loops_.front(), point)) return false;
  return std::ranges::none_of(std::span(loops_).subspan(1),
                              [&](const std::vector<Point2D>& hole) { return PointInPolygon2D(hole, point); });
}

// Flips each loop's winding and also makes its last point the first, which moves the origin
// MakePolygonFrame would pick.
void ReversePolygons(PolygonSet& polygons) {
  for (auto& loop : polygons) std::ranges::reverse(loop);
}

PolygonSet TranslatePolygons(PolygonSet polygons, const cgmath::Vector3<double>& offset) {
  for (auto& loop : polygons) {
    for (cgmath::Point3<double>& point : loop) point += offset;
  }
  return polygons;
}

}  // namespace model::detail

namespace model {

bool IsSamePoint(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  return detail::SamePoint(a, b);
}

}  // namespace model
