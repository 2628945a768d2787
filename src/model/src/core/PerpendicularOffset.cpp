// The offset of a linear dimension made perpendicular to the measured segment.
#include "core/detail/PerpendicularOffset.h"

#include <algorithm>
#include <cmath>

namespace model::detail {

cgmath::Vector3<double> PerpendicularOffset(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                            const cgmath::Vector3<double>& offset) {
  // A component along the segment this short (relative to a long offset) is rounding left by an earlier
  // projection; projecting again would only move the last bits, so a reopened dimension would save differently.
  constexpr double kAlongTolerance = 1e-9;
  const cgmath::Vector3<double> along = end - start;
  const double length_squared = cgmath::LengthSquared(along);
  if (!(length_squared > 0.0) || !std::isfinite(length_squared)) return offset;
  const double dot = cgmath::Dot(offset, along);
  const double length = std::sqrt(length_squared);
  if (std::abs(dot) <= kAlongTolerance * std::max(1.0, cgmath::Length(offset)) * length) return offset;
  return offset - along * (dot / length_squared);
}

}  // namespace model::detail
