// Recognising a closed stroke whose points all lie on one circle, so that it can be kept as a true circle.
#pragma once

#include <optional>
#include <span>

#include "foundation/cgmath/Point.h"

namespace model::detail {

struct StrokeCircle {
  cgmath::Point3<double> center;
  double radius = 0.0;
  cgmath::Vector3<double> normal;  // unit, by the right-hand rule along the stroke
  cgmath::Vector3<double> x_axis;  // unit, from the centre toward the first point
};

// The circle through a stroke of more than three points whose last point repeats its first (1e-9 or closer),
// found from its first point and the points a third and two thirds along; none when those three are collinear or
// any point lies off the circle by more than max(1e-8 of the radius, 1e-7), radially or out of its plane.
[[nodiscard]] std::optional<StrokeCircle> FitStrokeCircle(std::span<const cgmath::Point3<double>> points);

}  // namespace model::detail
