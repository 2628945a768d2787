// Whether planned faces stay within the coordinate range wherever the model places the context they are planned in.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/detail/WorldReach.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail {

// One hull of all the faces' points, checked once along the placements above `context`.
inline bool PlannedFacesStayInRange(ModelState& state, uint64_t context, std::span<const PlannedFace> faces) {
  std::vector<cgmath::Point3<double>> points;
  for (const PlannedFace& face : faces) {
    for (const auto& loop : face.loops) points.insert(points.end(), loop.begin(), loop.end());
  }
  return PointsStayInRange(state, context, points);
}

}  // namespace model::detail
