// The box arithmetic of proximity searches and the box tree: growing a search box and the closed overlap test.
#pragma once

#include <utility>

#include "foundation/cgmath/BBox3.h"

namespace geometry {

// `box` grown by `margin` on every side, then each axis put back in order, so an inverted box spans from its
// smaller to its larger coordinate.
[[nodiscard]] inline cgmath::BBox3<double> GrowSearchBox(const cgmath::BBox3<double>& box, double margin) {
  cgmath::BBox3<double> grown{box.min - cgmath::Vector3<double>{margin, margin, margin},
                              box.max + cgmath::Vector3<double>{margin, margin, margin}};
  if (grown.max.x < grown.min.x) std::swap(grown.min.x, grown.max.x);
  if (grown.max.y < grown.min.y) std::swap(grown.min.y, grown.max.y);
  if (grown.max.z < grown.min.z) std::swap(grown.min.z, grown.max.z);
  return grown;
}

// Closed overlap: touching boxes overlap, and a comparison with a NaN never separates, so a caller that tests its
// candidates exactly is never denied one.
[[nodiscard]] inline bool SearchBoxesOverlap(const cgmath::BBox3<double>& a, const cgmath::BBox3<double>& b) {
  return !(a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
           b.min.z > a.max.z);
}

}  // namespace geometry
