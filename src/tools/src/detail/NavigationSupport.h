// What the navigation tools share besides their drag: constants and the depths of the geometry under the pointer.
#pragma once

#include <cmath>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/ToolContext.h"

namespace tools::detail {

inline constexpr double kNavigationDegreesPerPixel = 0.25;
// Eye-target lengths at or below this count as an eye on its target.
inline constexpr double kMinimumEyeDistance = 1e-9;
inline constexpr double kDegenerateLengthSquared = 1e-18;
// Pixels around the pointer searched for the orbit pivot and the wheel's zoom anchor.
inline constexpr float kNavigationPickRadius = 6.0f;

inline bool IsFinitePointer(cgmath::Point2<float> pointer) {
  return std::isfinite(pointer.x) && std::isfinite(pointer.y);
}

// The hit distances, in pick order, of what lies within the pick radius of the pointer in the active path
// (NaN where a hit has none). Empty without a document or when the pick fails: the
// callers then fall back to the camera's own depth.
std::vector<double> HitDistancesUnderPointer(ToolContext& context, cgmath::Point2<float> pointer);

}  // namespace tools::detail
