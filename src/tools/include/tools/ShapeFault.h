// Why a drawing tool's shape has no points, and what the tool says about it.
#pragma once

#include <string>

namespace tools {

enum class ShapeFault { kDegenerate, kOutsideRange };

// The coordinate range's message for a shape beyond it; empty for a degenerate shape, which the preview shows.
std::string ShapeFaultMessage(ShapeFault fault);

}  // namespace tools
