// Which standard window cursor shows: the interface's own while it owns the pointer, else what the 3D view asks.
#pragma once

#include <imgui.h>

#include <optional>

#include "platform/Window.h"

namespace application {
struct ViewportCursor;
}

namespace gui::detail {

// Tools show the arrow until their own cursor images are made.
platform::StandardCursor ChooseCursor(bool interface_owns_pointer, ImGuiMouseCursor interface_cursor,
                                      const std::optional<application::ViewportCursor>& viewport_cursor);

}  // namespace gui::detail
