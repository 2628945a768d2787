// The lexicographic order of points (x, then y, then z), which makes results independent of input order.
#pragma once

#include "foundation/cgmath/Point.h"

namespace model::detail {

[[nodiscard]] inline bool LexicographicLess(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

}  // namespace model::detail
