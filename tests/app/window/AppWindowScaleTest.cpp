// The interface at the display's content scale, as a session that sets `Xft.dpi` gets it.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>

#include "AppWindowFixture.h"
#include "SunPanelGeometry.h"
#include "gui/FormLayout.h"
#include "gui/theme/Theme.h"
#include "model/SunPosition.h"
#include "platform/Window.h"
#include "xtest/XftDpi.h"

namespace app::window_test {
namespace {

class AppWindowScale : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
};

// At 192 dpi the window opens twice as large and everything in it is drawn at twice its design size: the text, the
// bars, the Properties labels and the column (which stays within 0.4 of the window's width), and the Sun panel's
// map, chart and tracks.
TEST_F(AppWindowScale, At192DpiTheInterfaceIsDrawnAtTwiceItsSize) {
  const xtest::ScopedXftDpi dpi("192");
  ASSERT_TRUE(dpi.IsSet());
  // 1240 by 1000 framebuffer pixels, inside the virtual screen.
  window_desc_.width = 620;
  window_desc_.height = 500;
  std::vector<Step> steps{
      Settled(),
      Frames(3),
      Do([this] {
        EXPECT_EQ(platform::ContentScale(), 2.0f);
        EXPECT_EQ(platform::PixelScale(), 1.0f);
        ASSERT_EQ(platform::FramebufferWidth(), 1240);
        ASSERT_EQ(platform::FramebufferHeight(), 1000);
        EXPECT_EQ(ImGui::GetFontSize(), 28.0f);
        EXPECT_EQ(ImGui::GetFrameHeight(), 48.0f) << "28-pixel text in 10-pixel padding";
        EXPECT_EQ(gui::theme::Font(gui::theme::FontFace::kBold, 24.0f)->FontSize, 48.0f);
        const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
        ASSERT_TRUE(view.has_value());
        EXPECT_FLOAT_EQ(view->y, ImGui::GetFrameHeight() + 120) << "under the 120-pixel tool bar";
        EXPECT_FLOAT_EQ(view->y + view->height, 1000 - 68) << "over the 68-pixel status bar";
        EXPECT_FLOAT_EQ(1240 - view->width, std::min(680.0f, 0.4f * 1240)) << "beside the column";
        SaveScreenshot("scale_192dpi");
        // The Sun panel with its real sun's map, chart and tracks.
        model::SunSettings sun = Presentation().sun;
        sun.real_sun = true;
        ASSERT_TRUE(Impl().session.Apply(application::SetSunAction{.sun = model::RealSunSettings(sun)}).has_value());
        Impl().gui.RequestCommandRun("window.sun");
      }),
      WaitFor([] { return LowerPaneContent() != nullptr; }, "the Sun panel"),
      Settled(),
      Frames(3),
      Do([this] {
        EXPECT_TRUE(Presentation().sun.real_sun);
        SaveScreenshot("scale_192dpi_sun");
      })};
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
