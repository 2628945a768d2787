// Which cursor the window shows: the arrow while loading, else what the 3D view asks (a tool's own cursor, the
// crosshair, the not-allowed sign), else the interface's cursor while it wants the pointer, else the arrow.
#pragma once

#include <imgui.h>

#include <optional>
#include <variant>

#include "platform/Window.h"
#include "tools/ToolKind.h"

namespace application {
struct ViewportCursor;
}

namespace gui::detail {

// A standard shape, or the cursor of that tool.
using CursorChoice = std::variant<platform::StandardCursor, tools::ToolKind>;

CursorChoice ChooseCursor(bool loading, bool interface_wants_pointer, ImGuiMouseCursor interface_cursor,
                          const std::optional<application::ViewportCursor>& viewport_cursor);

}  // namespace gui::detail
