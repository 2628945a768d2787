// What the rotate, flip and scale tools share: picking their target when nothing is selected, and the in-plane
// basis their plane handles and protractor are drawn in.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/Point.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"

namespace tools::detail {

// Selects alone what lies under `position` in the active context: the group or component instance of the context
// that holds the hit, else the hit element itself. Nothing under the pointer selects nothing.
[[nodiscard]] ToolVoidResult SelectUnderPointer(ToolContext& context, cgmath::Point2<float> position);

// `normal` of a face placed by `transform`, in the world: by the inverse transpose of the linear part, made unit;
// nothing when that is zero or not finite.
std::optional<cgmath::Vector3<double>> WorldNormal(const cgmath::Affine3<double>& transform,
                                                   const cgmath::Vector3<double>& normal);

// An orthonormal pair spanning the plane normal to the unit vector `n`, without a branch on its direction.
inline std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> PlaneBasis(const cgmath::Vector3<double>& n) {
  const double s = std::signbit(n.z) ? -1.0 : 1.0;
  const double a = -1.0 / (s + n.z);
  const double b = n.x * n.y * a;
  return {{1 + s * n.x * n.x * a, s * b, -s * n.x}, {b, s + n.y * n.y * a, -n.y}};
}

}  // namespace tools::detail
