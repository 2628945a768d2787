// The context boundary's outline and its line test.
#include "application/selection/ContextBoundary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drawing/BoxEdges.h"

namespace application {

std::vector<cgmath::Point3<double>> ContextBoundary::EdgeSegments() const {
  std::vector<cgmath::Point3<double>> segments;
  if (box) drawing::AppendBoxEdges(*box, transform, segments);
  return segments;
}

bool ContextBoundary::HitByLine(const cgmath::Ray<double>& line) const {
  if (!box) return false;
  const cgmath::Affine3<double> to_box = transform.Inverse();
  const cgmath::Point3<double> origin = to_box(line.origin);
  const cgmath::Vector3<double> direction = to_box.TransformVector(line.direction);
  // Widens each slab's far end by a few ulps so that a line grazing a face still counts.
  constexpr double kFarSlack = 1.0000000000000007;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double origins[] = {origin.x, origin.y, origin.z};
  const double directions[] = {direction.x, direction.y, direction.z};
  const double minima[] = {box->min.x, box->min.y, box->min.z};
  const double maxima[] = {box->max.x, box->max.y, box->max.z};
  double start = -kInfinity;
  double end = kInfinity;
  for (int axis = 0; axis < 3; ++axis) {
    double near = -kInfinity;
    double far = kInfinity;
    if (directions[axis] != 0) {
      const double t0 = (minima[axis] - origins[axis]) / directions[axis];
      const double t1 = (maxima[axis] - origins[axis]) / directions[axis];
      near = std::min(t0, t1);
      far = std::max(t0, t1) * kFarSlack;
      if (std::isnan(far)) far = kInfinity;
    } else if (!(origins[axis] >= minima[axis] && origins[axis] <= maxima[axis])) {
      // Parallel to the slab and outside it.
      return false;
    }
    start = std::max(start, near);
    end = std::min(end, far);
    if (start > end) return false;
  }
  return true;
}

}  // namespace application
