// The unit Newell normal of a polygon.
#include "foundation/geometry/PolygonNormal.h"

#include <cmath>

namespace geometry {

cgmath::Vector3<double> NewellVector(std::span<const cgmath::Point3<double>> points) {
  cgmath::Vector3<double> newell{};
  if (points.size() < 3) return newell;
  for (size_t i = 0; i < points.size(); ++i) {
    const cgmath::Point3<double>& p = points[i];
    const cgmath::Point3<double>& q = points[(i + 1) % points.size()];
    newell.x += (p.y - q.y) * (p.z + q.z);
    newell.y += (p.z - q.z) * (p.x + q.x);
    newell.z += (p.x - q.x) * (p.y + q.y);
  }
  return newell;
}

std::optional<cgmath::Vector3<double>> PolygonNormal(std::span<const cgmath::Point3<double>> points) {
  if (points.size() < 3) return std::nullopt;
  const cgmath::Vector3<double> newell = NewellVector(points);
  const double length = cgmath::Length(newell);
  if (!std::isfinite(length) || length == 0.0) return std::nullopt;
  // Only a very short Newell vector is weighed against the perimeter, so most polygons pay for one pass.
  if (length <= 1e-12) {
    double perimeter = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
      perimeter += cgmath::Distance(points[i], points[(i + 1) % points.size()]);
    if (length <= 1e-9 * perimeter) return std::nullopt;
  }
  return newell / length;
}

}  // namespace geometry
