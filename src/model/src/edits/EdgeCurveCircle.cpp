// Fitting a circle through a closed stroke.
#include "edits/detail/EdgeCurveCircle.h"

#include <algorithm>
#include <cmath>

namespace model::detail {

// Finds the circle through three spread-out points of a closed stroke, then accepts it only if
// every point lies on it and in its plane.
std::optional<StrokeCircle> FitStrokeCircle(std::span<const cgmath::Point3<double>> points) {
  constexpr double kClosingSquared = 1e-18;
  // The closing point repeats the first, so four points, meaning three segments, are the minimum.
  if (points.size() <= 3 || cgmath::LengthSquared(points.back() - points.front()) > kClosingSquared) {
    return std::nullopt;
  }
  const size_t segments = points.size() - 1;
  const cgmath::Point3<double> p0 = points[0];
  // Samples a third and two thirds along: points 4 and 8 of 12 segments.
  const cgmath::Vector3<double> a = points[segments / 3] - p0;
  const cgmath::Vector3<double> b = points[2 * segments / 3] - p0;
  const cgmath::Vector3<double> m = cgmath::Cross(a, b);
  const double m_length = cgmath::Length(m);
  // Rejects nearly collinear samples; written negated so that NaN fails as well.
  if (!(m_length > cgmath::Length(a) * cgmath::Length(b) * 1e-9)) return std::nullopt;

  // The circumcentre of p0, p0 + a and p0 + b, in their plane.
  const cgmath::Vector3<double> to_center =
      (cgmath::Dot(a, a) * cgmath::Cross(b, m) + cgmath::Dot(b, b) * cgmath::Cross(m, a)) / (2.0 * m_length * m_length);
  const cgmath::Point3<double> center = p0 + to_center;
  const double radius = cgmath::Length(to_center);
  // Relative for large circles, 1e-6 at radius 100, with a floor of 1e-7 for small ones.
  const double tolerance = std::max(1e-8 * radius, 1e-7);
  const cgmath::Vector3<double> normal = m / m_length;
  for (const cgmath::Point3<double>& p : points) {
    const cgmath::Vector3<double> from_center = p - center;
    if (std::abs(cgmath::Length(from_center) - radius) > tolerance ||
        std::abs(cgmath::Dot(from_center, normal)) > tolerance) {
      return std::nullopt;
    }
  }
  return StrokeCircle{center, radius, normal, (p0 - center) / radius};
}

}  // namespace model::detail
