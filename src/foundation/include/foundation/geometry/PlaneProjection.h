// Planar polygons in space as the triangulator's rings: coordinates along two axes of the plane about a point of the
// polygon's own.
#pragma once

#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace geometry {

// A point's coordinates along the unit axes u and v of a plane, measured from `origin`. The triangulator's rounding
// allowances grow with the largest coordinate it is given: measured from the world's origin, a polygon far from it
// would have its short sides swallowed and the triangles along them dropped, so `origin` is one of its own points.
struct PlaneProjection {
  cgmath::Point3<double> origin;
  cgmath::Vector3<double> u;
  cgmath::Vector3<double> v;

  // About the first point of the first loop, or the world's origin when that loop has none.
  [[nodiscard]] static PlaneProjection AboutFirstPoint(std::span<const std::vector<cgmath::Point3<double>>> loops,
                                                       const cgmath::Vector3<double>& u,
                                                       const cgmath::Vector3<double>& v) {
    const bool pointless = loops.empty() || loops.front().empty();
    return {pointless ? cgmath::Point3<double>{} : loops.front().front(), u, v};
  }

  [[nodiscard]] cgmath::Point2<double> operator()(const cgmath::Point3<double>& p) const {
    const cgmath::Vector3<double> offset = p - origin;
    return {cgmath::Dot(offset, u), cgmath::Dot(offset, v)};
  }
};

}  // namespace geometry
