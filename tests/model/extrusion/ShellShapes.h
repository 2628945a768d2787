// Small planar shapes for the extrusion cut, merge and shell tests.
#pragma once

#include <algorithm>
#include <expected>
#include <string>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/ModelError.h"

namespace model::detail::extrusion::shapes {

using P3 = cgmath::Point3<double>;
using Loop = std::vector<P3>;

// Counter-clockwise about +z at height z.
inline Loop Rectangle(double x0, double y0, double x1, double y1, double z = 0.0) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

inline Loop Reversed(Loop loop) {
  std::ranges::reverse(loop);
  return loop;
}

// The six faces of the box between two corners, wound counter-clockwise seen from outside, in the order bottom, top,
// front (low y), back, left (low x), right.
inline std::vector<PolygonSet> Box(const P3& lo, const P3& hi) {
  return {
      {{{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}}},
      {{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}},
      {{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}},
      {{{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}}},
      {{{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}}},
      {{{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}},
  };
}

inline std::vector<PolygonSet> UnitCube() {
  return Box({0, 0, 0}, {1, 1, 1});
}

// The area of a face polygon, holes subtracted.
inline double PolygonArea(const PolygonSet& polygon) {
  double area = 0.0;
  for (size_t k = 0; k < polygon.size(); ++k) {
    area += (k == 0 ? 0.5 : -0.5) * cgmath::Length(geometry::NewellVector(polygon[k]));
  }
  return area;
}

inline cgmath::BBox3<double> Bounds(const std::vector<PolygonSet>& polygons) {
  cgmath::BBox3<double> box;
  for (const PolygonSet& polygon : polygons) box.Grow(PolygonsBounds(polygon));
  return box;
}

// The message of a failed result, or "" for success.
template <typename T>
std::string Outcome(const std::expected<T, ModelError>& result) {
  return result ? std::string() : result.error().message;
}

}  // namespace model::detail::extrusion::shapes
