// The live elements of the active context under the pointer, front to back, for the tools that take the first
// element of a kind they find there.
#pragma once

#include <expected>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"
#include "tools/ToolContext.h"
#include "tools/ToolError.h"

namespace tools::detail {

// The walk stops at the first hit in another context, which hides what lies behind it; stale elements are left out.
[[nodiscard]] std::expected<std::vector<model::DrawingElement>, ToolError> FrontPicksInActiveContext(
    ToolContext& context, cgmath::Point2<float> position, float aperture);

}  // namespace tools::detail
