// The box arithmetic of proximity searches and the box tree: growing a search box, the closed overlap test, the
// reach of a point and boxes carried through a transform.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/cgmath/Affine3.h"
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

// Whether `point` lies in `box` grown on every side by the larger of `radius` and 1e-7 times the larger of 1 and the
// box's diagonal, bounds included. The relative floor keeps a point on the boundary of a large box inside despite
// rounding; an empty box has an infinite diagonal and so is never reached.
[[nodiscard]] inline bool PointNearBox(const cgmath::BBox3<double>& box, const cgmath::Point3<double>& point,
                                       double radius) {
  const double diagonal = cgmath::Length(box.max - box.min);
  const double tolerance = std::max(1e-7 * std::max(1.0, diagonal), radius);
  return box.min.x - tolerance <= point.x && point.x <= box.max.x + tolerance && box.min.y - tolerance <= point.y &&
         point.y <= box.max.y + tolerance && box.min.z - tolerance <= point.z && point.z <= box.max.z + tolerance;
}

// An axis-aligned box holding `local` carried through `transform`: the mapped centre with half extents summed
// from the absolute linear entries, each padded by 1e-12 of the result's magnitude so that rounding never leaves a
// mapped point outside. Cheaper than mapping the eight corners, and the searches of context trees use it for every
// node they test.
[[nodiscard]] inline cgmath::BBox3<double> CarryBox(const cgmath::BBox3<double>& local,
                                                    const cgmath::Affine3<double>& transform) {
  const cgmath::Vector3<double> half = (local.max - local.min) * 0.5;
  const cgmath::Point3<double> centre = transform.TransformPoint(local.min + half);
  const cgmath::Vector3<double>& x = transform.XAxis();
  const cgmath::Vector3<double>& y = transform.YAxis();
  const cgmath::Vector3<double>& z = transform.ZAxis();
  const cgmath::Vector3<double> extent{std::abs(x.x) * half.x + std::abs(y.x) * half.y + std::abs(z.x) * half.z,
                                       std::abs(x.y) * half.x + std::abs(y.y) * half.y + std::abs(z.y) * half.z,
                                       std::abs(x.z) * half.x + std::abs(y.z) * half.y + std::abs(z.z) * half.z};
  const double pad = 1e-12 * std::max({1.0, std::abs(centre.x) + extent.x, std::abs(centre.y) + extent.y,
                                       std::abs(centre.z) + extent.z});
  const cgmath::Vector3<double> reach = extent + cgmath::Vector3<double>{pad, pad, pad};
  return cgmath::BBox3<double>::FromCorners(centre - reach, centre + reach);
}

}  // namespace geometry
