// Ray tests against boxes and the tree walks that use them.
#include "detail/RayQuery.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/SearchBox.h"

namespace viewport::detail {
namespace {

// Narrows [near, far] to where the ray lies within [low, high] on one axis; false once nothing is left.
bool ClipRayToSlab(double origin, double direction, double low, double high, double& near, double& far) {
  const double pad = 1e-7 * std::max({1.0, std::abs(low), std::abs(high)});
  low -= pad;
  high += pad;
  if (direction == 0) return !(low > origin || origin > high);
  const double t1 = (low - origin) / direction;
  const double t2 = (high - origin) / direction;
  near = std::max(near, std::min(t1, t2));
  far = std::min(far, std::max(t1, t2));
  return !(near > far);
}

}  // namespace

bool RayHitsBox(const RayQuery& query, const cgmath::BBox3<double>& box) {
  const cgmath::Point3<double>& o = query.ray.origin;
  const cgmath::Vector3<double>& d = query.ray.direction;
  double near = 0;
  double far = query.limit;
  return ClipRayToSlab(o.x, d.x, box.min.x, box.max.x, near, far) &&
         ClipRayToSlab(o.y, d.y, box.min.y, box.max.y, near, far) &&
         ClipRayToSlab(o.z, d.z, box.min.z, box.max.z, near, far);
}

bool RayHitsTransformedBox(const cgmath::Affine3<double>& transform, const RayQuery& query,
                           const cgmath::BBox3<double>& local_box) {
  return RayHitsBox(query, geometry::CarryBox(local_box, transform));
}

}  // namespace viewport::detail
