#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "AppWindowFixture.h"
#include "application/actions/SessionAction.h"

namespace app::window_test {
namespace {

constexpr char kViewTipWindow[] = "##ViewHoverTip";
// The tip shows beside the pointer: its corner this close in each direction.
constexpr float kTipReach = 40.0f;

struct PointerAt {
  int x = 0;
  int y = 0;
};
// Where the line starts, in the open middle of the view, from the view's corner.
constexpr PointerAt kStart{440, 296};

class AppWindowPointerTip : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  PointerAt Start() const {
    const WindowPoint start = ViewPoint(static_cast<float>(kStart.x), static_cast<float>(kStart.y));
    return {static_cast<int>(start.x), static_cast<int>(start.y)};
  }

  static const ImGuiWindow* ShownWindow(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active && !window->Hidden ? window : nullptr;
  }
};

// With a line started in the view, the pointer sweeps a circle around its start until the tool names an inference;
// the tip then sits just right of and below the pointer. Over the tool bar, the button's own tooltip shows and the
// view's tip does not, so the two never merge.
TEST_F(AppWindowPointerTip, TheToolsTipSitsBesideThePointerAndApartFromButtonTooltips) {
  auto pointer = std::make_shared<PointerAt>(kStart);
  auto sweep = std::make_shared<int>(0);
  auto tip_offset = std::make_shared<ImVec2>(-1000, -1000);
  std::vector<Step> steps{
      Settled(),
      Do([this] { ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{.tool = tools::ToolKind::kLine})); }),
      Do([this] { RealMoveTo(Start().x, Start().y); }),
      Frames(3),
      Do([this] { RealClick(); }),
      Frames(3),
      WaitFor(
          [this, pointer, sweep] {
            // Every other frame the pointer moves on; in between the frame after the move is read.
            if (++*sweep % 2 == 0 && !Presentation().tooltip.empty() && ShownWindow(kViewTipWindow) != nullptr) {
              return true;
            }
            if (*sweep % 2 == 1) {
              const double angle = (*sweep / 2) * 3.0 * std::numbers::pi / 180.0;
              *pointer = {Start().x + static_cast<int>(std::lround(140.0 * std::cos(angle))),
                          Start().y + static_cast<int>(std::lround(140.0 * std::sin(angle)))};
              RealMoveTo(pointer->x, pointer->y);
            }
            return false;
          },
          "an inference tip", 800),
      Do([this, pointer, tip_offset] {
        const ImGuiWindow* tip = ShownWindow(kViewTipWindow);
        ASSERT_NE(tip, nullptr);
        *tip_offset = {tip->Pos.x - static_cast<float>(pointer->x), tip->Pos.y - static_cast<float>(pointer->y)};
        SaveScreenshot("view_tip_beside_pointer");
      }),
      // The first button of the tool bar, below the menu bar.
      Do([this] { RealMoveTo(36, static_cast<int>(ImGui::GetFrameHeight()) + 30); }),
      Frames(4),
      Do([this] {
        EXPECT_EQ(ShownWindow(kViewTipWindow), nullptr);
        const ImGuiWindow* button_tip = ShownWindow("##Tooltip_00");
        ASSERT_NE(button_tip, nullptr);
        EXPECT_LT(button_tip->Pos.y, 200.0f);
        SaveScreenshot("tool_bar_tooltip_alone");
      }),
  };
  Run({}, std::move(steps));
  EXPECT_GT(tip_offset->x, 0.0f);
  EXPECT_LE(tip_offset->x, kTipReach);
  EXPECT_GT(tip_offset->y, 0.0f);
  EXPECT_LE(tip_offset->y, kTipReach);
}

}  // namespace
}  // namespace app::window_test
