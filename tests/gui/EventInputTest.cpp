// Pointer input that arrives between two frames reaches Dear ImGui in the order it happened: a window dragged by its
// title bar follows the whole drag, however many moves came with the press in one slow frame.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "HeadlessContext.h"
#include "detail/EventInput.h"
#include "platform/WindowEvent.h"

namespace gui::detail {
namespace {

const ImVec2 kWindowAt{100, 100};

// A context of its own with one movable window, fed through the event input.
class WindowScene {
 public:
  WindowScene() : context_(gui_test::CreateHeadlessContext({800, 600})) {}
  ~WindowScene() { ImGui::DestroyContext(context_); }
  WindowScene(const WindowScene&) = delete;
  WindowScene& operator=(const WindowScene&) = delete;

  void Frame() {
    input_.BeginFrame(ImGui::GetIO(), 1.0f);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(kWindowAt, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({300, 200}, ImGuiCond_FirstUseEver);
    ImGui::Begin("Console");
    ImGui::End();
    ImGui::Render();
  }
  void Feed(platform::EventType type, ImVec2 at) {
    input_.Feed({.type = type, .mouse_button = platform::kMouseLeft, .mouse_x = at.x, .mouse_y = at.y}, ImGui::GetIO());
  }
  static ImVec2 WindowPos() { return ImGui::FindWindowByName("Console")->Pos; }

 private:
  ImGuiContext* context_;
  EventInput input_;
};

TEST(EventInput, ATitleBarDragWithinOneFrameMovesTheWindowByTheWholeDrag) {
  struct Case {
    const char* name;
    float press_y;  // below the window's top edge
    bool release_with_the_moves;
  };
  constexpr Case kCases[] = {
      {"in the middle of the title bar", 9, false},
      {"5 px inside the title bar's edge", 5, false},
      {"released in the frame of the moves", 9, true},
  };
  for (const Case& c : kCases) {
    WindowScene scene;
    scene.Frame();
    const ImVec2 press{kWindowAt.x + 150, kWindowAt.y + c.press_y};
    scene.Feed(platform::EventType::kMouseMove, press);
    scene.Frame();
    scene.Frame();
    scene.Feed(platform::EventType::kMouseDown, press);
    for (int step = 1; step <= 12; ++step) {
      scene.Feed(platform::EventType::kMouseMove, {press.x + 5.0f * step, press.y + 80.0f * step / 12});
    }
    const ImVec2 end{press.x + 60, press.y + 80};
    if (c.release_with_the_moves) scene.Feed(platform::EventType::kMouseUp, end);
    for (int frame = 0; frame < 3; ++frame) scene.Frame();
    if (!c.release_with_the_moves) scene.Feed(platform::EventType::kMouseUp, end);
    for (int frame = 0; frame < 3; ++frame) scene.Frame();
    EXPECT_EQ(WindowScene::WindowPos().x, kWindowAt.x + 60) << c.name;
    EXPECT_EQ(WindowScene::WindowPos().y, kWindowAt.y + 80) << c.name;
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]) << c.name;
  }
}

// A click keeps its press and release in one frame's input: shown down for a frame, up in the next.
TEST(EventInput, AClickInOneFrameIsShownPressedThenReleased) {
  WindowScene scene;
  scene.Frame();
  scene.Feed(platform::EventType::kMouseDown, {200, 300});
  scene.Feed(platform::EventType::kMouseUp, {200, 300});
  scene.Frame();
  EXPECT_TRUE(ImGui::GetIO().MouseDown[0]);
  EXPECT_EQ(ImGui::GetIO().MousePos.x, 200);
  scene.Frame();
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
}

}  // namespace
}  // namespace gui::detail
