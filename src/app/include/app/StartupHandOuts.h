// Small answers the App hands its services at start: the desktop's theme and whether the viewport may take input.
#pragma once

#include <cstdint>

#include "foundation/theme/ThemeMode.h"

namespace app {

// The desktop gives no theme to read here, so the System theme is Dark.
[[nodiscard]] theme::ThemeMode SystemTheme();

// The viewport's capture flags: the interface's own, or everything while a model waits to open or loads, so that
// no tool acts on input meant for a document that is not there yet.
[[nodiscard]] uint16_t ViewportCapture(bool interface_wants_mouse, bool interface_wants_keyboard, bool busy);

}  // namespace app
