// The bound the kernel holds placements to, for the places here that invert one.
#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/cgmath/Affine3.h"

namespace application::detail {

// Every number finite and the determinant finite and above 1e-15 in magnitude.
inline bool IsInvertible(const cgmath::Affine3<double>& transformation) {
  const auto numbers = transformation.ToArray();
  if (!std::ranges::all_of(numbers, [](double value) { return std::isfinite(value); })) return false;
  const double determinant = transformation.Determinant();
  return std::isfinite(determinant) && std::fabs(determinant) > 1e-15;
}

}  // namespace application::detail
