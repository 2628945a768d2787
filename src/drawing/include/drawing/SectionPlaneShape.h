// The display shape of a section plane: a rectangle around its context with an arrow at each corner.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace drawing {

struct SectionPlaneShape {
  // World corners in the order (-u,-v), (+u,-v), (+u,+v), (-u,+v) of the plane's basis.
  std::array<cgmath::Point3<double>, 4> corners{};
  // World segments from consecutive pairs: the four outline edges, then three segments per corner arrow.
  std::vector<cgmath::Point3<double>> lines;
};

// `point` and unit `normal` give the plane and `context_bounds` what the rectangle must cover, both in the plane's
// context; `transform` maps that context to world. Without usable bounds the shape is a 1 by 1 square.
SectionPlaneShape BuildSectionPlaneShape(const cgmath::Point3<double>& point, const cgmath::Vector3<double>& normal,
                                         const std::optional<cgmath::BBox3<double>>& context_bounds,
                                         const cgmath::Affine3<double>& transform);

}  // namespace drawing
