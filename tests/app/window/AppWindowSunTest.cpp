// The Sun panel in the real window: switching to the real sun is one undo step, a city typed in its search moves
// the site, and the site comes back with the saved model and the panel with the next start.
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "SunPanelGeometry.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

constexpr int32_t kCityEnterKey = 257;
constexpr int32_t kSunUndoLetter = 90;
constexpr int32_t kSunHeldCtrl = 341;

class AppWindowSun : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }

  Step PanelShown() {
    return WaitFor([] { return LowerPaneContent() != nullptr; }, "the Sun panel");
  }

  ImVec2 target_;
};

TEST_F(AppWindowSun, RealSunUndoCitySearchAndReopen) {
  const std::filesystem::path project = folder_ / "sun.qrvl";
  std::vector<Step> first{
      Settled(),
      Do([this] { Impl().gui.RequestCommandRun("window.sun"); }),
      PanelShown(),
      Frames(3),
      Do([this] {
        EXPECT_FALSE(Presentation().sun.real_sun);
        SaveScreenshot("sun_by_hand");
      }),
      ClickRealSun(),
      WaitFor([this] { return Presentation().sun.real_sun; }, "the real sun"),
      Frames(3),
      Do([this] {
        // The angles follow the site and time: Brussels on the 2026 solstice at 15:00.
        EXPECT_NEAR(Presentation().sun.azimuth, 215.14, 0.05);
        EXPECT_NEAR(Presentation().sun.elevation, 58.94, 0.05);
        SaveScreenshot("sun_real");
        Key(kSunUndoLetter, platform::kModifierCtrl);
        KeyUp(kSunHeldCtrl);
      }),
      WaitFor([this] { return !Presentation().sun.real_sun; }, "the undone switch"),
      Do([this] { EXPECT_EQ(Presentation().sun.azimuth, 215.0); }),
      ClickRealSun(),
      WaitFor([this] { return Presentation().sun.real_sun; }, "the real sun again"),
      Frames(2),
      Do([this] {
        // The city search field spans the width right under the first row.
        const ImGuiWindow* content = LowerPaneContent();
        ASSERT_NE(content, nullptr);
        target_ = {content->DC.CursorStartPos.x + 60, content->DC.CursorStartPos.y + 48 + ImGui::GetFrameHeight() / 2};
        MoveTo(target_.x, target_.y);
      }),
      Frames(2),
      Do([this] { Click(target_.x, target_.y); }),
      Frames(2),
      Do([this] { Type("tokyo"); }),
      Frames(3),
      Do([this] {
        SaveScreenshot("sun_city_matches");
        Key(kCityEnterKey);
      }),
      WaitFor([this] { return Presentation().sun.location == "Tokyo, Japan"; }, "the site moved to Tokyo"),
      Frames(3),
      Do([this, &project] {
        const model::SunSettings sun = Presentation().sun;
        EXPECT_EQ(sun.time_zone, "Asia/Tokyo");
        EXPECT_EQ(sun.utc_offset, 9.0);
        EXPECT_TRUE(sun.shadows) << "moving the sun turns shadows on";
        SaveScreenshot("sun_tokyo");
        // The Shadows check box stands right of the 40-pixel Sun tool button, centred on the first row.
        const ImGuiWindow* content = LowerPaneContent();
        ASSERT_NE(content, nullptr);
        target_ = {content->DC.CursorStartPos.x + 52 + ImGui::GetFrameHeight() / 2, content->DC.CursorStartPos.y + 20};
        MoveTo(target_.x, target_.y);
      }),
      Frames(2),
      Do([this] { Click(target_.x, target_.y); }),
      WaitFor([this] { return !Presentation().sun.shadows; }, "shadows off"),
      Do([this] {
        Key(kSunUndoLetter, platform::kModifierCtrl);
        KeyUp(kSunHeldCtrl);
      }),
      WaitFor([this] { return Presentation().sun.shadows; }, "shadows on again"),
      Do([this, &project] {
        EXPECT_EQ(Presentation().sun.location, "Tokyo, Japan") << "only the shadows were undone";
        ASSERT_TRUE(Impl().session.SaveAs(project).has_value());
      }),
  };
  ASSERT_EQ(Run({}, std::move(first)), 0);

  AppOptions options;
  options.model_path = project;
  std::vector<Step> second{
      Settled(),
      WaitFor([this] { return Presentation().sun.location == "Tokyo, Japan"; }, "the saved site"),
      PanelShown(),
      Frames(3),
      Do([this] {
        EXPECT_TRUE(Presentation().sun.real_sun);
        SaveScreenshot("sun_reopened");
      }),
  };
  EXPECT_EQ(Run(options, std::move(second)), 0);
}

}  // namespace
}  // namespace app::window_test
