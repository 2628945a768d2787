// Pointer input that arrives between two frames reaches Dear ImGui in the order it happened: a window dragged by its
// title bar follows the whole drag, however many moves came with the press in one slow frame, and a button clicked
// just before the pointer went on counts its click.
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

const ImVec2 kFirstButton{150, 150};
const ImVec2 kSecondButton{150, 250};
const ImVec2 kElsewhere{600, 500};

// A window with two buttons, counting the clicks each one reports.
class ButtonScene {
 public:
  ButtonScene() : context_(gui_test::CreateHeadlessContext({800, 600})) {}
  ~ButtonScene() { ImGui::DestroyContext(context_); }
  ButtonScene(const ButtonScene&) = delete;
  ButtonScene& operator=(const ButtonScene&) = delete;

  void Frame() {
    input_.BeginFrame(ImGui::GetIO(), 1.0f);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({100, 100});
    ImGui::SetNextWindowSize({300, 250});
    ImGui::Begin("Buttons");
    ImGui::SetCursorScreenPos({kFirstButton.x - 40, kFirstButton.y - 20});
    if (ImGui::Button("First", {80, 40})) ++first_clicks;
    ImGui::SetCursorScreenPos({kSecondButton.x - 40, kSecondButton.y - 20});
    if (ImGui::Button("Second", {80, 40})) ++second_clicks;
    ImGui::End();
    ImGui::Render();
  }
  void Feed(platform::EventType type, ImVec2 at) {
    input_.Feed({.type = type, .mouse_button = platform::kMouseLeft, .mouse_x = at.x, .mouse_y = at.y}, ImGui::GetIO());
  }
  void Click(ImVec2 at) {
    Feed(platform::EventType::kMouseMove, at);
    Feed(platform::EventType::kMouseDown, at);
    Feed(platform::EventType::kMouseUp, at);
  }

  int first_clicks = 0;
  int second_clicks = 0;

 private:
  ImGuiContext* context_;
  EventInput input_;
};

// A slow frame lets the next input arrive before a click's release was shown; the release is still shown where it
// happened, so the button counts its click.
TEST(EventInput, AClickCountsWhenThePointerGoesOnBeforeItsReleaseIsShown) {
  struct Case {
    const char* name;
    bool next_click;     // the second button is clicked, else the pointer only moves away
    bool frame_between;  // a frame shows the first press before the rest arrives
  };
  constexpr Case kCases[] = {
      {"a move after the press was shown", false, true},
      {"a click after the press was shown", true, true},
      {"a click in the same frame", true, false},
  };
  for (const Case& c : kCases) {
    ButtonScene scene;
    scene.Frame();
    scene.Click(kFirstButton);
    if (c.frame_between) scene.Frame();
    if (c.next_click) {
      scene.Click(kSecondButton);
    } else {
      scene.Feed(platform::EventType::kMouseMove, kElsewhere);
    }
    for (int frame = 0; frame < 6; ++frame) scene.Frame();
    EXPECT_EQ(scene.first_clicks, 1) << c.name;
    EXPECT_EQ(scene.second_clicks, c.next_click ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace gui::detail
