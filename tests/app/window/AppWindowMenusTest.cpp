#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

class AppWindowMenus : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }

  // The menu in front: a menu of the menu bar, or null when none is open.
  static const ImGuiWindow* OpenMenu() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.OpenPopupStack.empty()) return nullptr;
    const ImGuiWindow* top = context.OpenPopupStack.back().Window;
    return top != nullptr && (top->Flags & ImGuiWindowFlags_ChildMenu) != 0 ? top : nullptr;
  }

  // Clicks the title with real input and waits until its menu is open.
  std::vector<Step> OpenByClick(const std::string& title) {
    auto at = std::make_shared<MenuTitle>();
    return {
        Do([this, title, at] {
          *at = MenuTitleOf(title);
          RealMoveTo(at->x, at->y);
          RealClick();
        }),
        WaitFor([] { return OpenMenu() != nullptr; }, "an open menu", 60),
        Frames(2),
        Do([title, at] {
          const ImGuiWindow* menu = OpenMenu();
          ASSERT_NE(menu, nullptr) << title;
          EXPECT_NEAR(menu->Pos.x, at->left, 1.5f) << title << "'s menu opens below another title";
        }),
    };
  }
};

// Each menu clicked open closes on Escape, and Escape goes no further: the Line tool started in the view keeps its
// line, which Escape alone would drop. The first click jumps from the view onto its title within one frame, and still
// only opens the menu: it draws no line to the title.
TEST_F(AppWindowMenus, EscapeClosesAnOpenMenuAndGoesNoFurther) {
  std::vector<Step> steps{
      Settled(),
      Do([this] { Key('L'); }),
      WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kLine; }, "the Line tool"),
      Do([this] {
        const WindowPoint start = ViewPoint(400, 366);
        RealMoveTo(static_cast<int>(start.x), static_cast<int>(start.y));
        RealClick();
      }),
      WaitFor([this] { return Presentation().tool_step == 1; }, "the line's start"),
  };
  for (const std::string& title : {std::string("File"), std::string("Edit"), std::string("Window")}) {
    for (Step& step : OpenByClick(title)) steps.push_back(std::move(step));
    steps.push_back(Do([this, title] {
      EXPECT_TRUE(Impl().session.GetModel().GetRootEntities().GetEdges().empty())
          << "the click on " << title << " drew a line";
      SaveScreenshot("menu_open_" + title);
    }));
    steps.push_back(Do([this] { RealKey(XK_Escape); }));
    steps.push_back(WaitFor([] { return OpenMenu() == nullptr; }, "the menu to close after Escape", 60));
    steps.push_back(Frames(2));
    steps.push_back(Do([this, title] {
      EXPECT_EQ(OpenMenu(), nullptr) << title;
      EXPECT_EQ(Presentation().tool_step, 1) << "Escape with the " << title << " menu open reached the tool";
    }));
  }
  steps.push_back(Do([this] { SaveScreenshot("menu_closed_by_escape"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// A tool's key pressed with a menu open picks the tool and closes the menu.
TEST_F(AppWindowMenus, AShortcutRunWithAMenuOpenClosesIt) {
  std::vector<Step> steps{Settled()};
  for (Step& step : OpenByClick("File")) steps.push_back(std::move(step));
  steps.push_back(Do([this] { RealKey(XK_l); }));
  steps.push_back(
      WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kLine; }, "the Line tool", 60));
  steps.push_back(Frames(2));
  steps.push_back(Do([] { EXPECT_EQ(OpenMenu(), nullptr); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
