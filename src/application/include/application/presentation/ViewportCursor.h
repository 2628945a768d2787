// The cursor the 3D view asks for: the crosshair, the "not allowed" sign, or the cursor of the current tool.
#pragma once

#include <cstdint>

#include "tools/ToolKind.h"

namespace application {

struct ViewportCursor {
  enum class Shape : int32_t { kTool = 0, kCrosshair = 1, kNotAllowed = 2 };
  Shape shape = Shape::kTool;
  tools::ToolKind tool = tools::ToolKind::kNone;
  friend bool operator==(const ViewportCursor&, const ViewportCursor&) = default;
};

}  // namespace application
