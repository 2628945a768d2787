// What the rotate, flip and scale tools share: picking their target when nothing is selected, and the in-plane
// basis their plane handles and protractor are drawn in.
#pragma once

#include <cmath>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"

namespace tools::detail {

// Selects alone what lies under `position` in the active context: the group or component instance of the context
// that holds the hit, else the hit element itself. Nothing under the pointer selects nothing.
[[nodiscard]] ToolVoidResult SelectUnderPointer(ToolContext& context, cgmath::Point2<float> position);

// An orthonormal pair spanning the plane normal to the unit vector `n`, without a branch on its direction.
inline std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> PlaneBasis(const cgmath::Vector3<double>& n) {
  const double s = std::signbit(n.z) ? -1.0 : 1.0;
  const double a = -1.0 / (s + n.z);
  const double b = n.x * n.y * a;
  return {{1 + s * n.x * n.x * a, s * b, -s * n.x}, {b, s + n.y * n.y * a, -n.y}};
}

}  // namespace tools::detail
