// The right column of panels in the real window: it narrows the 3D view while a panel is open, its edge moves with
// a drag and goes back with a double-click or the reset command, and the moved edge survives a restart.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

#include "AppWindowFixture.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

class AppWindowColumn : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  float ViewWidth() { return Impl().gui.ViewportRect()->width; }
  static float WindowWidth() { return static_cast<float>(platform::FramebufferWidth()) / platform::PixelScale(); }
  static bool PaneShown(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active;
  }
  static float DefaultColumn() { return std::clamp(340.0f / WindowWidth(), 0.2f, 0.4f) * WindowWidth(); }

  void Button(platform::EventType type) {
    platform::WindowEvent event;
    event.type = type;
    event.frame_count = platform::FrameCount();
    event.mouse_x = pointer_x_;
    event.mouse_y = pointer_y_;
    event.mouse_button = platform::kMouseLeft;
    event.window_width = event.framebuffer_width = platform::FramebufferWidth();
    event.window_height = event.framebuffer_height = platform::FramebufferHeight();
    Send(event);
  }
  void PointAt(float x, float y) {
    pointer_x_ = x;
    pointer_y_ = y;
    MoveTo(x, y);
  }
  // Points at the column's edge, halfway down the 3D view, in window pixels.
  void PointAtEdge() {
    const application::ViewportRect view = *Impl().gui.ViewportRect();
    const float scale = platform::PixelScale();
    PointAt((view.x + view.width) * scale, (view.y + view.height / 2) * scale);
  }
  std::vector<Step> DragEdge(float dx) {
    return {Do([this] { PointAtEdge(); }),
            Frames(2),
            Do([this] { Button(platform::EventType::kMouseDown); }),
            Frames(1),
            Do([this, dx] { PointAt(pointer_x_ + dx / 2 * platform::PixelScale(), pointer_y_); }),
            Frames(1),
            Do([this, dx] { PointAt(pointer_x_ + dx / 2 * platform::PixelScale(), pointer_y_); }),
            Frames(1),
            Do([this] { Button(platform::EventType::kMouseUp); }),
            Frames(2)};
  }
  std::vector<Step> DoubleClickEdge() {
    std::vector<Step> steps{Do([this] { PointAtEdge(); }), Frames(2)};
    for (int i = 0; i < 2; ++i) {
      steps.push_back(Do([this] { Button(platform::EventType::kMouseDown); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this] { Button(platform::EventType::kMouseUp); }));
      steps.push_back(Frames(1));
    }
    steps.push_back(Frames(1));
    return steps;
  }
  static void Append(std::vector<Step>& steps, std::vector<Step> more) {
    for (Step& step : more) steps.push_back(std::move(step));
  }

  float pointer_x_ = 0;
  float pointer_y_ = 0;
  float moved_width_ = 0;
};

TEST_F(AppWindowColumn, APanelNarrowsTheViewAndTheMovedEdgeIsKeptAcrossARestart) {
  std::vector<Step> first{Settled(), Do([this] {
                            EXPECT_EQ(ViewWidth(), WindowWidth()) << "no panel open, no column";
                            EXPECT_FALSE(PaneShown("##UpperPane"));
                            Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics);
                          }),
                          Frames(3), Settled(), Do([this] {
                            ASSERT_TRUE(PaneShown("##UpperPane"));
                            EXPECT_FALSE(PaneShown("##LowerPane"))
                                << "a pane with nothing open gives its height to the other";
                            EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f);
                            SaveScreenshot("column_diagnostics");
                          })};
  Append(first, DragEdge(-80));
  first.push_back(Do([this] { EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn() + 80, 1.0f); }));
  Append(first, DoubleClickEdge());
  first.push_back(Do([this] { EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f); }));
  Append(first, DragEdge(-60));
  first.push_back(Do([this] {
    moved_width_ = ViewWidth();
    EXPECT_NEAR(WindowWidth() - moved_width_, DefaultColumn() + 60, 1.0f);
    SaveScreenshot("column_dragged");
  }));
  ASSERT_EQ(Run({}, std::move(first)), 0);

  std::vector<Step> second{
      Settled(),
      Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics); }),
      Frames(3),
      Settled(),
      Do([this] {
        EXPECT_NEAR(ViewWidth(), moved_width_, 1.0f) << "the edge came back with the state file";
        Impl().gui.RequestCommandRun("window.reset_layout");
      }),
      Frames(3),
      Do([this] { EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f); }),
  };
  EXPECT_EQ(Run({}, std::move(second)), 0);
}

TEST_F(AppWindowColumn, TheUnitsLabelOpensModelSettingsWhoseUnitChoiceIsOneUndoStep) {
  constexpr const char* kTitle = "\xEE\x80\x80  Model Settings###Model Settings";
  std::vector<Step> steps{
      Settled(),
      Do([this] {
        // The label stands at the status bar's right end.
        const float scale = platform::PixelScale();
        const float y = static_cast<float>(platform::FramebufferHeight()) - 17 * scale;
        const float x = static_cast<float>(platform::FramebufferWidth()) - 30 * scale;
        PointAt(x, y);
      }),
      Frames(2),
      Do([this] { Click(pointer_x_, pointer_y_); }),
      WaitFor([kTitle] { return PaneShown(kTitle); }, "the Model Settings window"),
      Frames(3),
      Do([this] { SaveScreenshot("model_settings"); }),
      // The unit chosen through the window's action is one undo step and shows in the window.
      Do([this] {
        units::UnitSettings inches = Presentation().units;
        inches.lengthUnit = 0;
        ASSERT_TRUE(Impl().session.Apply(application::SetUnitSettingsAction{.units = inches}).has_value());
      }),
      Frames(3),
      Do([this] {
        EXPECT_EQ(Presentation().units.lengthUnit, 0u);
        SaveScreenshot("model_settings_inches");
        Key(90, platform::kModifierCtrl);  // Ctrl+Z
        KeyUp(341);
      }),
      Frames(3),
      Do([this] { EXPECT_EQ(Presentation().units.lengthUnit, 4u); }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
