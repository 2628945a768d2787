// Start-up answers for the App's services: the desktop's theme and whether the viewport takes input.
#include "app/StartupHandOuts.h"

#include "application/input/ViewportEvent.h"

namespace app {

theme::ThemeMode SystemTheme() {
  return theme::ThemeMode::kDark;
}

uint16_t ViewportCapture(bool interface_wants_mouse, bool interface_wants_keyboard, bool busy) {
  uint16_t capture = 0;
  if (interface_wants_mouse || busy) capture |= application::kCaptureMouse;
  if (interface_wants_keyboard || busy) capture |= application::kCaptureKeyboard;
  return capture;
}

}  // namespace app
