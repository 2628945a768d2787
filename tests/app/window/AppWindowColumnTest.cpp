// The right column of panels in the real window: it narrows the 3D view while a panel is open, its stored edge is
// read at the next start and the reset command puts it back; the units label opens Model Settings.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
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

  void PointAt(float x, float y) {
    pointer_x_ = x;
    pointer_y_ = y;
    MoveTo(x, y);
  }

  // The title of the tab shown in the column's upper pane.
  static std::string SelectedUpperTab() {
    ImGuiWindow* pane = ImGui::FindWindowByName("##UpperPane");
    if (pane == nullptr || !pane->Active) return {};
    const ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByKey(pane->GetID("##Tabs"));
    if (bar == nullptr) return {};
    for (const ImGuiTabItem& tab : bar->Tabs) {
      if (tab.ID == bar->SelectedTabId) return bar->GetTabName(&tab);
    }
    return {};
  }

  float pointer_x_ = 0;
  float pointer_y_ = 0;
};

TEST_F(AppWindowColumn, APanelNarrowsTheViewAndTheStoredEdgeIsReadAtTheNextStart) {
  std::vector<Step> first{Settled(),
                          Do([this] {
                            EXPECT_TRUE(PaneShown("##UpperPane")) << "the Outliner is open at first start";
                            EXPECT_TRUE(PaneShown("##LowerPane")) << "and Properties below it";
                            SaveScreenshot("column_first_start");
                            Impl().gui.RequestCommandRun("window.properties");
                            Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics);
                          }),
                          Frames(3),
                          Settled(),
                          Do([this] {
                            ASSERT_TRUE(PaneShown("##UpperPane"));
                            EXPECT_FALSE(PaneShown("##LowerPane"))
                                << "a pane with nothing open gives its height to the other";
                            EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f);
                            SaveScreenshot("column_diagnostics");
                            Impl().gui.RequestCommandRun("window.outliner");
                          }),
                          Frames(2),
                          Do([this] { Impl().gui.RequestCommandRun("window.diagnostics"); }),
                          Frames(3),
                          Settled(),
                          Do([this] {
                            EXPECT_FALSE(PaneShown("##UpperPane"));
                            EXPECT_EQ(ViewWidth(), WindowWidth()) << "no panel open, no column";
                          })};
  ASSERT_EQ(Run({}, std::move(first)), 0);

  // The state file written at the end of the run holds the column's section; a wider column is stored in it.
  const std::filesystem::path state = folder_ / "data" / "quarvel_gui.ini";
  std::string text;
  {
    std::ifstream in(state);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t section = text.find("[QuarvelLayout][State]\nColumn=");
  ASSERT_NE(section, std::string::npos) << text;
  ASSERT_NE(text.find("[QuarvelPanels][State]\nProperties=0\nMaterials=0\nOutliner=0\n"), std::string::npos)
      << "the closed panels are remembered";
  const size_t value = section + std::string_view("[QuarvelLayout][State]\nColumn=").size();
  text.replace(value, text.find('\n', value) - value, "360");
  std::ofstream(state) << text;

  std::vector<Step> second{
      Settled(),
      Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics); }),
      Frames(3),
      Settled(),
      Do([this] {
        EXPECT_NEAR(WindowWidth() - ViewWidth(), std::clamp(360.0f / WindowWidth(), 0.2f, 0.4f) * WindowWidth(), 0.5f)
            << "the stored edge came back with the state file";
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
        // The label stands at the status bar's right end, left of the Feedback button (its icon, its text and 18
        // pixels, then 28 to the label).
        const float scale = platform::PixelScale();
        const float feedback = ImGui::GetFontSize() + 18 + ImGui::CalcTextSize("Feedback").x + 28;
        const float y = static_cast<float>(platform::FramebufferHeight()) - 17 * scale;
        const float x = static_cast<float>(platform::FramebufferWidth()) - (30 + feedback) * scale;
        PointAt(x, y);
      }),
      Frames(2),
      Do([this] { Click(pointer_x_, pointer_y_); }),
      WaitFor([] { return SelectedUpperTab().find("Model Settings") != std::string::npos; },
              "the Model Settings tab in the column"),
      Frames(3),
      Do([this, kTitle] {
        EXPECT_EQ(ImGui::FindWindowByName(kTitle), nullptr) << "Model Settings docks instead of floating";
        EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f);
        SaveScreenshot("model_settings");
      }),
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

// The column's edge follows a drag of its grip, which lies over the edge of the pane, and a double-click on it puts
// the default width back.
TEST_F(AppWindowColumn, DraggingTheEdgeWidensTheColumnAndADoubleClickResetsIt) {
  float edge = 0;
  std::vector<Step> steps{
      Settled(),
      Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kDiagnostics); }),
      Frames(3),
      Settled(),
      Do([&] {
        edge = ViewWidth();
        PointAt(edge + 1, 300);
      }),
      Frames(2),
      Do([&] { Press(edge + 1, 300); }),
      Frames(2),
      Do([&] { MoveTo(edge - 20, 300); }),
      Frames(2),
      Do([&] { MoveTo(edge - 39, 300); }),
      Frames(2),
      Do([&] {
        Release();
        // The edge follows the pointer: 40 px left of where it was pressed, a pixel right of the old edge.
        EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn() + 39, 0.5f);
      }),
      Frames(2),
      Do([&] {
        edge = ViewWidth();
        Click(edge, 300);
      }),
      Frames(1),
      Do([&] { Click(edge, 300); }),
      Frames(3),
      Do([this] { EXPECT_NEAR(WindowWidth() - ViewWidth(), DefaultColumn(), 0.5f); }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
