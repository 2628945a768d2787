// Keeping the side of a section plane toward which its normal points.
#pragma once

#include <vector>

#include "foundation/cgmath/Point.h"

namespace model::detail {

// normal · (x - point): not below 0 on the kept side, exactly.
[[nodiscard]] inline double SectionDistance(const cgmath::Point3<double>& x, const cgmath::Point3<double>& point,
                                            const cgmath::Vector3<double>& normal) {
  return cgmath::Dot(normal, x - point);
}

// The part of the closed polygon on the kept side of the plane: each corner on the kept side, and after each side
// that crosses the plane its crossing point. Two points clip as the closed polygon of one side there and back.
[[nodiscard]] std::vector<cgmath::Point3<double>> ClipToKeptSide(const std::vector<cgmath::Point3<double>>& polygon,
                                                                 const cgmath::Point3<double>& point,
                                                                 const cgmath::Vector3<double>& normal);

}  // namespace model::detail
