// The vertices of a regular polygon around a centre on a plane, refused when out of range or degenerate.
#include "tools/RegularPolygon.h"

#include <cmath>
#include <numbers>

#include "model/ValueChecks.h"

namespace tools {

// Walks once around the centre in equal angle steps, starting on u and turning towards v, and
// returns the points in that order without repeating the first. With radius 2 and count 4 the
// vertices are centre + 2u, + 2v, - 2u and - 2v. The first failed check ends the walk, so no
// partial list is returned.
std::expected<std::vector<cgmath::Point3<double>>, ShapeFault> MakeRegularPolygon(const cgmath::Point3<double>& centre,
                                                                                  const cgmath::Vector3<double>& u,
                                                                                  const cgmath::Vector3<double>& v,
                                                                                  double radius, int32_t count) {
  const auto degenerate = std::unexpected(ShapeFault::kDegenerate);
  constexpr double kCoincident = 1e-9;
  if (!std::isfinite(radius) || radius <= kCoincident || count < 1) return degenerate;
  std::vector<cgmath::Point3<double>> vertices;
  vertices.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    const double angle = 2 * std::numbers::pi * k / count;
    const cgmath::Point3<double> vertex = centre + radius * std::cos(angle) * u + radius * std::sin(angle) * v;
    if (!model::IsInCoordinateRange(vertex)) return std::unexpected(ShapeFault::kOutsideRange);
    // Many vertices on a tiny circle can merge: radius 1e-6 with 10000 vertices puts neighbours
    // about 6e-10 apart.
    if (!vertices.empty() && cgmath::Distance(vertex, vertices.back()) <= kCoincident) return degenerate;
    vertices.push_back(vertex);
  }
  // Tests the closing edge, which the loop does not see.
  if (cgmath::Distance(vertices.back(), vertices.front()) <= kCoincident) return degenerate;
  return vertices;
}

}  // namespace tools
