#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

constexpr int32_t kEnterKey = 257;

class AppWindowCommands : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }

  // A rectangle drawn with its tool, from the first corner to the second, both given from the view's corner.
  std::vector<Step> DrawRectangle(float x0, float y0, float x1, float y1) {
    std::vector<Step> steps{Do([this] {
      const auto entries = Presentation().tool_entries;
      auto rectangle =
          std::ranges::find(entries, tools::ToolKind::kRectangle, &application::ToolEntryPresentation::kind);
      ASSERT_NE(rectangle, entries.end());
      Key(rectangle->shortcut[0]);
    })};
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
      steps.push_back(Do([this, x, y] { MoveInView(x, y); }));
      steps.push_back(Frames(1));
      steps.push_back(Do([this, x, y] { ClickInView(x, y); }));
      steps.push_back(Frames(1));
    }
    steps.push_back(WaitFor([this] { return Impl().session.GetModel().GetRootEntities().GetFaces().size() == 1; },
                            "the rectangle's face"));
    return steps;
  }
};

TEST_F(AppWindowCommands, ARightClickOnASelectedGroupOffersEditGroupWhichEntersIt) {
  std::vector<Step> steps{Settled()};
  std::ranges::move(DrawRectangle(420, 336, 560, 416), std::back_inserter(steps));
  steps.push_back(Do([this] {
    ASSERT_TRUE(Impl().session.Apply(application::SelectAllAction{}).has_value());
    ASSERT_TRUE(Impl().session.Apply(application::MakeGroupAction{}).has_value());
    ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{.tool = tools::ToolKind::kSelect}).has_value());
  }));
  steps.push_back(Settled());
  steps.push_back(Do([this] { ClickInView(490, 376, platform::kMouseRight); }));
  steps.push_back(WaitFor([] { return FrontPopup() != nullptr; }, "the context menu"));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    SaveScreenshot("context_menu");
    const application::PresentationState presentation = Presentation();
    ASSERT_TRUE(presentation.context_menu.has_value());
    ASSERT_EQ(presentation.context_menu->enter_label, "Edit Group");
    ASSERT_FALSE(presentation.can_redo);
    // From the bottom: Undo, a separator, the Select submenu when it applies, Invert Selection, Deselect All.
    const bool related = presentation.select_related_connected || presentation.select_related_bounding ||
                         presentation.select_related_material;
    // The plugins' commands that ask for the context menu sit between them and Undo.
    application::PresentationState with_plugins = presentation;
    if (Impl().plugin_coordinator != nullptr) Impl().plugin_coordinator->FillPresentation(with_plugins);
    int plugin_rows = 0;
    for (const extensions::PluginPresentation& plugin : with_plugins.plugins) {
      if (!plugin.enabled || !plugin.error.empty()) continue;
      for (const extensions::PluginCommandPresentation& command : plugin.commands) {
        if (command.context_menu && presentation.export_enabled && presentation.has_selection) ++plugin_rows;
      }
    }
    const int rows_below = (presentation.can_undo ? 1 : 0) + plugin_rows + (related ? 1 : 0) + 2;
    const int separators = (presentation.can_undo ? 1 : 0) + (plugin_rows > 0 ? 1 : 0);
    const ImVec2 edit_group = MenuRowFromBottom(*FrontPopup(), rows_below, separators);
    MoveTo(edit_group.x, edit_group.y);
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] {
    SaveScreenshot("context_menu_edit_group");
    Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);
  }));
  steps.push_back(
      WaitFor([this] { return Presentation().edit_path_label != "Model"; }, "the group opened for editing"));
  steps.push_back(Do([this] {
    EXPECT_EQ(FrontPopup(), nullptr);
    EXPECT_FALSE(Presentation().context_menu.has_value());
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowCommands, ThePaletteFindsSaveAsFromShiftS) {
  const std::filesystem::path project = folder_ / "named.qrvl";
  std::vector<Step> steps{Settled(),
                          Do([&] {
                            ASSERT_TRUE(Impl().session.SaveAs(project).has_value());
                            Impl().state.last_folder = folder_;
                          }),
                          Settled(),
                          OpenCommandPalette(),
                          Frames(2),
                          Do([this] { Type("save as"); }),
                          Frames(2),
                          Do([this] { SaveScreenshot("palette_save_as"); }),
                          Do([this] { Key(kEnterKey); }),
                          WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Save As dialog"),
                          Frames(2),
                          Do([this] { SaveScreenshot("palette_save_as_dialog"); })};
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
