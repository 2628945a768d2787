// Small geometric predicates the push/pull planner steps share.
#pragma once

#include <optional>

#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail {

// Unit normals whose dot product is below this in absolute value stand square to each other.
inline constexpr double kPerpendicularDot = 1e-9;

// The Newell normal of the outer loop; nothing without loops or area.
[[nodiscard]] inline std::optional<cgmath::Vector3<double>> OuterNormal(const PolygonSet& polygon) {
  if (polygon.empty()) return std::nullopt;
  return geometry::PolygonNormal(polygon.front());
}

// Bounding boxes overlap on every axis; touching counts.
[[nodiscard]] inline bool BoxesOverlap(const cgmath::BBox3<double>& a, const cgmath::BBox3<double>& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

[[nodiscard]] inline cgmath::BBox3<double> Grown(cgmath::BBox3<double> box, double margin) {
  box.min = {box.min.x - margin, box.min.y - margin, box.min.z - margin};
  box.max = {box.max.x + margin, box.max.y + margin, box.max.z + margin};
  return box;
}

}  // namespace model::detail
