/*
 * Types a digit and then AltGr+Q through a real X server keyboard switched to the German layout,
 * and reads back what the started line's measurement box received. The test builds its whole list
 * of steps first, and Run plays them in order, so each step can rely on the state the previous
 * wait confirmed. The driver is a local captured by reference, so it has to outlive the run.
 */
#include <X11/keysym.h>

#include "AppWindowFixture.h"
#include "platform/Window.h"
#include "xtest/XTestDriver.h"

namespace app::window_test {
namespace {

class AppWindowKeyboardLayout : public AppWindowTest {
 protected:
  void TearDown() override {
    // The layout belongs to the X server and not to this test, so left alone it would carry over
    // to whatever runs next. TearDown also runs after a failed assertion.
    if (layout_changed_) xtest::XTestDriver::SetKeyboardLayout("us");
    AppWindowTest::TearDown();
  }
  bool layout_changed_ = false;
};

// AltGr+Q types "@" on a German keyboard: the measurement box of a started line gets it once after a typed digit,
// and the Q key does not pick the tool Q stands for.
TEST_F(AppWindowKeyboardLayout, AltGrQOnAGermanKeyboardTypesOneAt) {
  auto driver = xtest::XTestDriver::Open();
  ASSERT_TRUE(driver.has_value()) << driver.error();
  ASSERT_TRUE(xtest::XTestDriver::SetKeyboardLayout("de"));
  // Reached only once the switch has succeeded, since a failing ASSERT leaves the test body.
  layout_changed_ = true;
  const int exit_code = Run(
      {}, {WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout"),
           Do([this] { Key('L'); }),
           WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kLine; }, "the Line tool"),
           Do([&] {
             auto origin = driver->WindowOrigin(Impl().window_title);
             ASSERT_TRUE(origin.has_value());
             const WindowPoint start = ViewPoint(300, 366);
             // The pointer is moved in screen coordinates, hence the window's origin added to the
             // point.
             driver->MovePointer({origin->x + static_cast<int>(start.x), origin->y + static_cast<int>(start.y)});
             driver->Click(xtest::kLeftButton);
             driver->Sync();
           }),
           WaitFor([this] { return Presentation().tool_step == 1; }, "the line's start"), Do([&] {
             // Away from the start, so that a typed length has a direction.
             auto origin = driver->WindowOrigin(Impl().window_title);
             ASSERT_TRUE(origin.has_value());
             const WindowPoint away = ViewPoint(380, 366);
             driver->MovePointer({origin->x + static_cast<int>(away.x), origin->y + static_cast<int>(away.y)});
             driver->Sync();
           }),
           Frames(3), Do([&] {
             EXPECT_TRUE(driver->TapKey(XK_1));
             EXPECT_TRUE(driver->PressKey(XK_ISO_Level3_Shift));
             EXPECT_TRUE(driver->TapKey(XK_q));
             EXPECT_TRUE(driver->ReleaseKey(XK_ISO_Level3_Shift));
             driver->Sync();
           }),
           WaitFor([this] { return Presentation().measurement_text.size() >= 2; }, "typed text", 120), Frames(5),
           Do([this] {
             const application::PresentationState presentation = Presentation();
             // The frames after the wait give a second "@" time to arrive, which would make this
             // "1@@".
             EXPECT_EQ(presentation.measurement_text, "1@");
             EXPECT_EQ(Impl().session.GetActiveToolKind(), tools::ToolKind::kLine);
             SaveScreenshot("altgr_q");
           })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
