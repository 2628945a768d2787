// The part of an infinite line that a view shows.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Size.h"

namespace drawing {

struct WorldSegment {
  cgmath::Point3<double> start{};
  cgmath::Point3<double> end{};
  friend bool operator==(const WorldSegment&, const WorldSegment&) = default;
};

// The piece of the line through `point` along `direction` inside the view volume, with its side planes moved
// 16 logical pixels outwards and, for a perspective camera, at least `min_depth` in front of the eye. A line
// running into the view ends where it comes within a quarter pixel of its vanishing point. Empty for a degenerate
// direction, an empty viewport or a line the view does not show.
[[nodiscard]] std::optional<WorldSegment> ClipLineToView(const cgmath::Point3<double>& point,
                                                         const cgmath::Vector3<double>& direction,
                                                         const camera::Camera& camera,
                                                         cgmath::Size<int32_t> viewport_size, double min_depth);

}  // namespace drawing
