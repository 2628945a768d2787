// The offset of a linear dimension made perpendicular to the measured segment.
#include "core/detail/PerpendicularOffset.h"

#include <cmath>

namespace model::detail {

cgmath::Vector3<double> PerpendicularOffset(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                            const cgmath::Vector3<double>& offset) {
  const cgmath::Vector3<double> along = end - start;
  const double length_squared = cgmath::LengthSquared(along);
  if (!(length_squared > 0.0) || !std::isfinite(length_squared)) return offset;
  return offset - along * (cgmath::Dot(offset, along) / length_squared);
}

}  // namespace model::detail
