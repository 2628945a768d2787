// Keeping the side of a section plane toward which its normal points.
#include "derived/detail/SectionClipping.h"

namespace model::detail {

// Walks the sides once, keeping each corner on or in front of the plane and adding a point where a
// side changes sides. A polygon wholly behind yields an empty result.
std::vector<cgmath::Point3<double>> ClipToKeptSide(const std::vector<cgmath::Point3<double>>& polygon,
                                                   const cgmath::Point3<double>& point,
                                                   const cgmath::Vector3<double>& normal) {
  std::vector<cgmath::Point3<double>> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const cgmath::Point3<double>& a = polygon[i];
    const cgmath::Point3<double>& b = polygon[(i + 1) % polygon.size()];
    const double da = SectionDistance(a, point, normal);
    const double db = SectionDistance(b, point, normal);
    if (da >= 0) kept.push_back(a);
    // The signs differ here, so the divisor cannot be zero. With `da` = 1 and `db` = -3 the
    // crossing lies 1/4 of the way from `a` to `b`.
    if ((da < 0) != (db < 0)) kept.push_back(a + (b - a) * (da / (da - db)));
  }
  return kept;
}

}  // namespace model::detail
