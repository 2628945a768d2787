// Ray and face intersection by plane, even-odd loop tests and section plane clipping.
#include "detail/FaceRayHit.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/PolygonNormal.h"
#include "model/Face.h"

namespace viewport::detail {
namespace {

// The two coordinates left when `dropped_axis` is dropped.
cgmath::Point2<double> KeptCoordinates(const cgmath::Point3<double>& p, int dropped_axis) {
  // The kept pair stays in x, y, z order. This may mirror the outline, which does no harm as the
  // even-odd test ignores winding.
  if (dropped_axis == 0) return {p.y, p.z};
  if (dropped_axis == 1) return {p.x, p.z};
  return {p.x, p.y};
}

// The axis along which the normal is largest; ties go to the later axis.
int DominantAxis(const cgmath::Vector3<double>& n) {
  const double ax = std::abs(n.x);
  const double ay = std::abs(n.y);
  const double az = std::abs(n.z);
  // Dropping this axis projects the face where it appears largest, so a face seen edge-on cannot
  // collapse to a line. A normal of (1, 1, 0) gives axis 1.
  if (ax > ay && ax > az) return 0;
  return az < ay ? 1 : 2;
}

}  // namespace

// Counts the edges crossed to the right of the point; an odd count means inside. For the square
// (0, 0) to (4, 4) and the point (1, 2), only the edge at x = 4 is crossed, so it is inside. An
// empty polygon contains nothing.
bool PointInPolygon(const cgmath::Point3<double>& point, std::span<const cgmath::Point3<double>> polygon,
                    int dropped_axis) {
  const cgmath::Point2<double> p = KeptCoordinates(point, dropped_axis);
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const cgmath::Point2<double> a = KeptCoordinates(polygon[i], dropped_axis);
    const cgmath::Point2<double> b = KeptCoordinates(polygon[j], dropped_axis);
    // Skips edges with both ends on the same side of the point's y. Horizontal edges go too, so
    // the division below never has a zero divisor, and a shared corner is not counted twice.
    if ((p.y < b.y) == (p.y < a.y)) continue;
    const double crossing = (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
    if (p.x < crossing) inside = !inside;
  }
  return inside;
}

// Each normal points to the side that is kept, and one plane with the point behind it is enough to
// clip. The tolerance grows with the distance from the plane's point; with no planes nothing is
// clipped.
bool IsClippedByPlanes(std::span<const ClipPlane> planes, const cgmath::Point3<double>& point) {
  return std::ranges::any_of(planes, [&](const ClipPlane& plane) {
    const cgmath::Vector3<double> offset = point - plane.point;
    return cgmath::Dot(plane.normal, offset) < -1e-9 * std::max(1.0, cgmath::Length(offset));
  });
}

// The first loop is the outline and sets the plane; the later loops are holes. `t` is in units of
// the ray direction's length and is written only on a hit.
std::optional<cgmath::Point3<double>> IntersectRayWithFace(
    const cgmath::Ray<double>& ray, const std::vector<std::vector<cgmath::Point3<double>>>& loops,
    std::span<const ClipPlane> planes, double* t) {
  if (loops.empty()) return std::nullopt;
  const std::optional<cgmath::Vector3<double>> normal = geometry::PolygonNormal(loops.front());
  if (!normal) return std::nullopt;
  const double along = cgmath::Dot(*normal, ray.direction);
  if (std::abs(along) < 1e-12) return std::nullopt;
  const double parameter = cgmath::Dot(*normal, loops.front().front() - ray.origin) / along;
  if (parameter < 0) return std::nullopt;
  const cgmath::Point3<double> hit = ray.origin + ray.direction * parameter;
  const int dropped = DominantAxis(*normal);
  if (!PointInPolygon(hit, loops.front(), dropped)) return std::nullopt;
  for (size_t k = 1; k < loops.size(); ++k) {
    if (PointInPolygon(hit, loops[k], dropped)) return std::nullopt;
  }
  if (IsClippedByPlanes(planes, hit)) return std::nullopt;
  if (t != nullptr) *t = parameter;
  return hit;
}

std::optional<cgmath::Point3<double>> IntersectRayWithFaceHit(const cgmath::Ray<double>& ray, const FaceHitRecord& face,
                                                              double* t) {
  return IntersectRayWithFace(ray, face.world_loops, face.clip_planes, t);
}

}  // namespace viewport::detail
