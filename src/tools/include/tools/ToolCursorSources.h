// Which pointer each built-in tool shows, and building it.
#pragma once

#include <optional>
#include <string_view>

#include "tools/ToolCursor.h"
#include "tools/ToolKind.h"

namespace tools {

enum class CursorKind : int32_t {
  kNone = 0,       // no cursor images
  kIcon = 1,       // the icon itself, hotspot in icon units
  kCrosshair = 2,  // the crosshair with the icon beside it
};

struct ToolCursorSource {
  CursorKind kind = CursorKind::kNone;
  std::string_view icon;   // name under "icons/"
  double hotspot_x = 0.0;  // icon units, for kIcon
  double hotspot_y = 0.0;
};

[[nodiscard]] ToolCursorSource CursorSourceOf(ToolKind tool);

// Nothing for a tool without cursor images.
[[nodiscard]] std::optional<ToolCursor> MakeToolCursor(ToolKind tool);

}  // namespace tools
