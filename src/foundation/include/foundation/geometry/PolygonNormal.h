// The unit Newell normal of a polygon.
#pragma once

#include <optional>
#include <span>

#include "foundation/cgmath/Point.h"

namespace geometry {

// Newell's vector of the polygon, the closing side included: perpendicular to its plane, toward the side from which
// it runs counter-clockwise, twice its area long. Zero for fewer than three points.
[[nodiscard]] cgmath::Vector3<double> NewellVector(std::span<const cgmath::Point3<double>> points);

// Nothing for fewer than three points and for a Newell vector that is zero, not finite, or too short to be told
// from rounding noise (at most 1e-12 and at most 1e-9 times the perimeter).
[[nodiscard]] std::optional<cgmath::Vector3<double>> PolygonNormal(std::span<const cgmath::Point3<double>> points);

}  // namespace geometry
