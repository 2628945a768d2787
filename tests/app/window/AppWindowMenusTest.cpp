#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppWindowFixture.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

// The menu bar's titles from the left, as far as the tests open them.
const std::vector<std::string> kTitles{"File", "Edit", "View", "Window"};

struct MenuTitle {
  int x = 0;  // the middle of the title, in window pixels
  int y = 0;
  float left = 0;  // where its menu opens, in interface units
};

class AppWindowMenus : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }

  // Where the menu bar lays out the title: the first starts at the bar's padding (the larger of the window padding,
  // the item spacing and the display's safe area; the bar's own offset has moved past its last item once the frame
  // ended), each next one two item spacings after the last one's text, and its menu opens a pixel and half a spacing
  // left of the title.
  static MenuTitle TitleOf(const std::string& title) {
    const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = bar->Pos.x + std::max({bar->WindowPadding.x, style.ItemSpacing.x, style.DisplaySafeAreaPadding.x});
    for (const std::string& label : kTitles) {
      const float width = ImGui::CalcTextSize(label.c_str()).x;
      if (label == title) {
        const float scale = platform::PixelScale();
        return {.x = static_cast<int>(std::lround((x + style.ItemSpacing.x * 0.5f + width * 0.5f) * scale)),
                .y = static_cast<int>(std::lround((bar->Pos.y + bar->MenuBarHeight() * 0.5f) * scale)),
                .left = x - 1.0f - std::floor(style.ItemSpacing.x * 0.5f)};
      }
      x += width + 2.0f * style.ItemSpacing.x;
    }
    ADD_FAILURE() << "no title " << title;
    return {};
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
          *at = TitleOf(title);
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
        RealMoveTo(400, 450);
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
