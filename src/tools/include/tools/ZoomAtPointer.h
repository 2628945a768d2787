// The wheel's zoom: what the session does with a wheel step that the current tool leaves unconsumed.
#pragma once

#include "foundation/cgmath/Point.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"

namespace tools {

// Scales the eye-target distance by (5/6)^`amount` about the point under the pointer, which stays where it is on
// the screen: a positive amount (the wheel turned away from the user) zooms in. The point is the geometry under
// the pointer when a document is open, else the pointer at the target's depth. Not consumed for a zero or
// non-finite amount or pointer; code 5 when no pick ray can be made through the pointer or the camera is
// degenerate, the camera then unchanged.
ToolResult ZoomAtPointer(ToolContext& context, cgmath::Point2<float> pointer, float amount);

}  // namespace tools
