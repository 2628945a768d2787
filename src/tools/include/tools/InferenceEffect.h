// The consumed effect of a tool that follows a snapped point, reporting what the point snapped to.
#pragma once

#include "tools/ToolResult.h"
#include "viewport/InputPoint.h"

namespace tools {

// Consumed, with the point's inference types and position while it holds a solved point; nothing else set.
ToolResult ConsumedWithInference(const viewport::InputPoint& point);

}  // namespace tools
