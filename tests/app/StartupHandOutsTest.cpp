/*
 * Checks two start-up helpers: the theme chosen when the desktop gives no answer, and the flags
 * that keep mouse and keyboard input from the viewport.
 */
#include <gtest/gtest.h>

#include "app/StartupHandOuts.h"
#include "application/input/ViewportEvent.h"

namespace app {
namespace {

TEST(StartupHandOuts, TheSystemThemeIsDarkWithoutADesktopAnswer) {
  EXPECT_EQ(SystemTheme(), theme::ThemeMode::kDark);
}

TEST(StartupHandOuts, WhileBusyTheViewportTakesNoInput) {
  struct Case {
    bool mouse;
    bool keyboard;
    bool busy;
    uint16_t capture;
  };
  constexpr uint16_t kBoth = application::kCaptureMouse | application::kCaptureKeyboard;
  // Being busy overrides the other two arguments: in the last case only the mouse is claimed, yet
  // the keyboard is captured as well.
  for (const Case& c : {Case{false, false, false, 0}, Case{true, false, false, application::kCaptureMouse},
                        Case{false, true, false, application::kCaptureKeyboard}, Case{false, false, true, kBoth},
                        Case{true, false, true, kBoth}}) {
    EXPECT_EQ(ViewportCapture(c.mouse, c.keyboard, c.busy), c.capture) << c.mouse << c.keyboard << c.busy;
  }
}

}  // namespace
}  // namespace app
