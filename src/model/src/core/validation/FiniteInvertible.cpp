// The finite-invertible test of placement transformations.
#include <algorithm>
#include <cmath>

#include "model/ValueChecks.h"

namespace model {

bool IsFiniteInvertible(const cgmath::Affine3<double>& transformation) {
  const auto numbers = transformation.ToArray();
  if (!std::ranges::all_of(numbers, [](double value) { return std::isfinite(value); })) return false;
  const double determinant = transformation.Determinant();
  // Finite numbers can still overflow the determinant, hence the second test. A uniform scale of
  // 1e-6 gives about 1e-18 and counts as singular.
  return std::isfinite(determinant) && std::fabs(determinant) > 1e-15;
}

}  // namespace model
