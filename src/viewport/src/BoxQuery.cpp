// World-box overlap tests and the tree walks that use them.
#include "detail/BoxQuery.h"

#include "foundation/geometry/SearchBox.h"

namespace viewport::detail {
namespace {

// Two boxes overlap when their spans overlap on x, y and z, and a local box is first carried into
// world space so that it meets the same test.
bool SpansOverlap(double a_min, double a_max, double b_min, double b_max) {
  // The slack grows with the spans: for [0, 1] and [1.000000002, 2] it is about 3e-9, so the gap
  // of 2e-9 still counts as overlap.
  const double tolerance = (a_max - a_min + 1 + b_max - b_min) * 1e-9;
  return b_min <= a_max + tolerance && a_min <= b_max + tolerance;
}

}  // namespace

bool BoxesOverlap(const cgmath::BBox3<double>& a, const cgmath::BBox3<double>& b) {
  return SpansOverlap(a.min.x, a.max.x, b.min.x, b.max.x) && SpansOverlap(a.min.y, a.max.y, b.min.y, b.max.y) &&
         SpansOverlap(a.min.z, a.max.z, b.min.z, b.max.z);
}

bool BoxOverlapsTransformedBox(const cgmath::Affine3<double>& transform, const cgmath::BBox3<double>& world_box,
                               const cgmath::BBox3<double>& local_box) {
  return BoxesOverlap(geometry::CarryBox(local_box, transform), world_box);
}

}  // namespace viewport::detail
