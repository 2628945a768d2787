#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "AppWindowFixture.h"

namespace app::window_test {
namespace {

bool IsDark(const Rgb& pixel) {
  return pixel.r < 80 && pixel.g < 80 && pixel.b < 80;
}
bool IsLight(const Rgb& pixel) {
  return pixel.r > 150 && pixel.g > 150 && pixel.b > 150;
}

using AppWindowLayout = AppWindowTest;

TEST_F(AppWindowLayout, BarsSurroundTheViewport) {
  const int exit_code =
      Run({}, {WaitFor([this] { return Impl().gui.IsSettled(); }, "a settled layout"), Frames(2), Do([this] {
                 SaveScreenshot("layout");
                 const int width = window_.width;
                 const int height = window_.height;
                 EXPECT_TRUE(IsDark(PixelAt(width / 2 + 100, 4))) << "menu bar";
                 EXPECT_TRUE(IsDark(PixelAt(width / 2, 60))) << "tool bar";
                 EXPECT_TRUE(IsLight(PixelAt(40, height / 2))) << "viewport";
                 EXPECT_TRUE(IsDark(PixelAt(width / 2 + 100, height - 4))) << "status bar";
                 const auto rect = Impl().gui.ViewportRect();
                 ASSERT_TRUE(rect);
                 EXPECT_GT(rect->y, 40);
                 EXPECT_LT(rect->y + rect->height, height - 10);
               })});
  EXPECT_EQ(exit_code, 0);
}

// Floating windows opened one after another: each inside the window and clear of the others, and each back where it
// was left at the next start.
struct FloatingWindow {
  const char* command;
  const char* name;  // the window's name
};

constexpr std::array<FloatingWindow, 3> kFloatingWindows{{
    {"scripting.console", "###Script Output"},
    {"scripting.editor", "###Script Editor"},
    {"extensions.manage", "Extensions"},
}};

// The shown window whose name ends with `name`.
const ImGuiWindow* FloatingShown(std::string_view name) {
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && (window->Flags & ImGuiWindowFlags_ChildWindow) == 0 &&
        std::string_view(window->Name).ends_with(name)) {
      return window;
    }
  }
  return nullptr;
}

class AppWindowFloating : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  // Opens each window by its menu command and waits for it.
  std::vector<Step> OpenAll() {
    std::vector<Step> steps{Settled()};
    for (const FloatingWindow& floating : kFloatingWindows) {
      // A window that was open when the program ended opens with it.
      steps.push_back(Do([this, floating] {
        if (FloatingShown(floating.name) == nullptr) Impl().gui.RequestCommandRun(floating.command);
      }));
      steps.push_back(WaitFor([floating] { return FloatingShown(floating.name) != nullptr; }, floating.name));
      steps.push_back(Frames(3));
    }
    return steps;
  }
  // The interface's room between the menu bar and the bottom of the window.
  static ImRect WorkArea() {
    const ImGuiViewport& viewport = *ImGui::GetMainViewport();
    return ImRect(viewport.WorkPos,
                  {viewport.WorkPos.x + viewport.WorkSize.x, viewport.WorkPos.y + viewport.WorkSize.y});
  }
  std::array<ImRect, 3> Rects() {
    std::array<ImRect, 3> rects;
    for (size_t k = 0; k < kFloatingWindows.size(); ++k) {
      const ImGuiWindow* window = FloatingShown(kFloatingWindows[k].name);
      EXPECT_NE(window, nullptr) << kFloatingWindows[k].name;
      if (window != nullptr) rects[k] = window->Rect();
    }
    return rects;
  }
};

TEST_F(AppWindowFloating, WindowsOpenedInARowStayClearOfEachOtherAndReopenWhereTheyWereLeft) {
  std::array<ImRect, 3> first{};
  std::vector<Step> steps = OpenAll();
  steps.insert(steps.end(), {Do([&] {
                               SaveScreenshot("floating_windows_opened");
                               first = Rects();
                               const ImRect work = WorkArea();
                               for (size_t k = 0; k < first.size(); ++k) {
                                 EXPECT_TRUE(work.Contains(first[k]))
                                     << kFloatingWindows[k].name << " leaves the window";
                                 for (size_t j = k + 1; j < first.size(); ++j) {
                                   EXPECT_FALSE(first[k].Overlaps(first[j]))
                                       << kFloatingWindows[k].name << " covers " << kFloatingWindows[j].name;
                                 }
                               }
                               // The user moves Extensions elsewhere.
                               const ImVec2 moved{first[2].Min.x - 40, first[2].Min.y + 30};
                               const ImGuiWindow* extensions = FloatingShown(kFloatingWindows[2].name);
                               ASSERT_NE(extensions, nullptr);
                               ImGui::SetWindowPos(extensions->Name, moved);
                               first[2].Translate({moved.x - first[2].Min.x, moved.y - first[2].Min.y});
                             }),
                             Frames(3)});
  ASSERT_EQ(Run({}, std::move(steps)), 0);
  ASSERT_FALSE(::testing::Test::HasFailure());

  // The next start remembers where each window was.
  std::vector<Step> again = OpenAll();
  again.push_back(Do([&] {
    SaveScreenshot("floating_windows_reopened");
    const std::array<ImRect, 3> second = Rects();
    for (size_t k = 0; k < first.size(); ++k) {
      EXPECT_EQ(second[k].Min.x, first[k].Min.x) << kFloatingWindows[k].name;
      EXPECT_EQ(second[k].Min.y, first[k].Min.y) << kFloatingWindows[k].name;
      EXPECT_EQ(second[k].GetWidth(), first[k].GetWidth()) << kFloatingWindows[k].name;
      EXPECT_EQ(second[k].GetHeight(), first[k].GetHeight()) << kFloatingWindows[k].name;
    }
  }));
  EXPECT_EQ(Run({}, std::move(again)), 0);
}

// Placed in the corners of a large window, the windows open inside the smaller window of the next start, shrunk or
// moved to fit.
TEST_F(AppWindowFloating, WindowsLeftInALargerWindowOpenInsideASmallerOne) {
  window_desc_.width = 1600;
  window_desc_.height = 1000;
  std::vector<Step> steps = OpenAll();
  steps.insert(
      steps.end(),
      {Do([&] {
         const ImRect work = WorkArea();
         for (const FloatingWindow& floating : kFloatingWindows) {
           const ImGuiWindow* window = FloatingShown(floating.name);
           ASSERT_NE(window, nullptr) << floating.name;
           ImGui::SetWindowSize(window->Name, {700, 500});
         }
         // The editor at the bottom left, the others at the right.
         ImGui::SetWindowPos(FloatingShown(kFloatingWindows[1].name)->Name, {work.Min.x, work.Max.y - 520});
         ImGui::SetWindowPos(FloatingShown(kFloatingWindows[0].name)->Name, {work.Max.x - 720, work.Min.y + 40});
         ImGui::SetWindowPos(FloatingShown(kFloatingWindows[2].name)->Name, {work.Max.x - 700, work.Max.y - 500});
       }),
       Frames(3), Do([this] { SaveScreenshot("floating_windows_large"); })});
  ASSERT_EQ(Run({}, std::move(steps)), 0);
  ASSERT_FALSE(::testing::Test::HasFailure());

  window_desc_.width = 960;
  window_desc_.height = 640;
  std::vector<Step> again = OpenAll();
  again.push_back(Do([&] {
    SaveScreenshot("floating_windows_fitted");
    const ImRect work = WorkArea();
    const std::array<ImRect, 3> rects = Rects();
    for (size_t k = 0; k < rects.size(); ++k) {
      EXPECT_TRUE(work.Contains(rects[k]))
          << kFloatingWindows[k].name << " leaves the window: " << rects[k].Min.x << "," << rects[k].Min.y << " "
          << rects[k].GetWidth() << "x" << rects[k].GetHeight();
    }
  }));
  EXPECT_EQ(Run({}, std::move(again)), 0);
}

// A quick hand drags the Script Console by its title bar while a slow frame is drawn: the press and all of the moves
// reach the window before its next frame, and the window still follows the whole drag.
TEST_F(AppWindowFloating, AFastTitleBarDragMovesTheWindowByTheWholeDrag) {
  struct Drag {
    float below_top;  // where the press lands below the title bar's top edge
    ImVec2 by;
  };
  const std::array<Drag, 2> kDrags{{{9, {60, 80}}, {5, {-60, -80}}}};
  std::vector<Step> steps = OpenAll();
  for (const Drag& drag : kDrags) {
    auto start = std::make_shared<ImVec2>();
    const auto console = [] { return FloatingShown(kFloatingWindows[0].name); };
    steps.insert(
        steps.end(),
        {Do([=, this] {
           ASSERT_NE(console(), nullptr);
           *start = console()->Pos;
           RealMoveTo(static_cast<int>(start->x + console()->Size.x / 2), static_cast<int>(start->y + drag.below_top));
         }),
         Frames(3), Do([=, this] {
           const ImVec2 press{std::floor(start->x + console()->Size.x / 2), std::floor(start->y + drag.below_top)};
           // Everything reaches the X server within this one step, so the window reads it in one frame.
           RealPress();
           for (int step = 1; step <= 12; ++step) {
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             RealMoveTo(static_cast<int>(press.x + drag.by.x * step / 12),
                        static_cast<int>(press.y + drag.by.y * step / 12));
           }
         }),
         Frames(3), Do([this] { RealRelease(); }), Frames(3), Do([=, this] {
           SaveScreenshot("floating_window_dragged");
           ASSERT_NE(console(), nullptr);
           EXPECT_EQ(console()->Pos.x - start->x, drag.by.x) << "press " << drag.below_top << " px below the top";
           EXPECT_EQ(console()->Pos.y - start->y, drag.by.y) << "press " << drag.below_top << " px below the top";
         })});
  }
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
