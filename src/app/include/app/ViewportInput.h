// A window event as the viewport input the document session routes to the tools.
#pragma once

#include <optional>

#include "application/input/ViewportEvent.h"
#include "platform/WindowEvent.h"

namespace app {

// None when the window event means nothing to the viewport (focus gained, resizes, drops and the like).
[[nodiscard]] std::optional<application::ViewportEvent> ToViewportInput(const platform::WindowEvent& event);

}  // namespace app
