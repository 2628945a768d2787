/*
 * Clicks through the menu bar, the tool bar and the shading toggle, and runs commands by their id.
 * Click positions come from ImGui's live windows and style or from fixed offsets, and the actions
 * returned by the next Settle or Frame show what a click did. A menu or popup has to be settled
 * open before its rows can be located, since the lookup needs an existing window.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "GuiFixture.h"

namespace gui_test {
namespace {

using application::PresentationState;

class BarsTest : public GuiTest {
 protected:
  // The centre of the row'th item of an open menu or popup window.
  ImVec2 ItemCenter(const char* window_name, int row) const {
    const ImGuiWindow* window = ImGui::FindWindowByName(window_name);
    EXPECT_NE(window, nullptr) << window_name;
    // EXPECT_NE records the failure but does not leave the function, so this return keeps the null
    // window from being read below.
    if (window == nullptr) return {};
    const ImGuiStyle& style = ImGui::GetStyle();
    const float line = ImGui::GetTextLineHeight();
    return {
        window->Pos.x + window->Size.x * 0.5f,
        window->Pos.y + style.WindowPadding.y + static_cast<float>(row) * (line + style.ItemSpacing.y) + line * 0.5f};
  }
};

TEST_F(BarsTest, AMenuItemRunsItsCommand) {
  const PresentationState presentation = EditablePresentation();
  Settle(presentation);
  Click(30, 12);
  Settle(presentation);
  // New, Open..., Import..., Save.
  const ImVec2 save = ItemCenter("##Menu_00", 3);
  Click(save.x, save.y);
  const auto saves = ActionsOf<application::RequestSaveAction>(Settle(presentation));
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_FALSE(saves[0].save_as);
}

TEST_F(BarsTest, ANarrowToolBarMovesEveryButtonIntoMoreTools) {
  // Set before the first frame, so the tool bar is laid out narrow from the start.
  width_ = 140;
  const PresentationState presentation = EditablePresentation();
  Settle(presentation);
  const float top = ImGui::GetFrameHeight() + 10;
  Click(36, top + 20);
  Settle(presentation);
  // The popup is found as the topmost open one, not by a name. It is null when nothing opened, and
  // the assertion below catches that.
  const ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.empty()
                                 ? nullptr
                                 : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
  ASSERT_NE(popup, nullptr);
  const ImVec2 second = ItemCenter(popup->Name, 1);
  Click(second.x, second.y);
  const auto selected = ActionsOf<application::SelectToolAction>(Settle(presentation));
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].tool, tools::ToolKind::kLine);
}

TEST_F(BarsTest, ShadingToggleAppendsOnlyChanges) {
  const PresentationState presentation = EditablePresentation();
  Settle(presentation);
  const ImGuiWindow* toggle = ImGui::FindWindowByName("Shading");
  ASSERT_NE(toggle, nullptr);
  // "PBR" is the right button.
  const ImVec2 pbr = {toggle->Pos.x + toggle->Size.x - 20, toggle->Pos.y + toggle->Size.y * 0.5f};
  // The second press hits the side that is already chosen and must append nothing. The
  // presentation never changes here, so the interface has to remember the choice itself.
  for (int press = 0; press < 2; ++press) {
    Click(pbr.x, pbr.y);
    const auto changes = ActionsOf<application::SetEnvironmentAction>(Settle(presentation));
    ASSERT_EQ(changes.size(), press == 0 ? 1u : 0u);
    if (press == 0) {
      EXPECT_EQ(changes[0].shading, 1);
    }
  }
  EXPECT_EQ(gui_->Environment().shading, 1);
}

TEST_F(BarsTest, QueuedCommandRunsReportTheirOutcome) {
  const PresentationState presentation = EditablePresentation();
  // Both requests wait for the same frame, and the result read after it is the run's, not the
  // search's.
  gui_->RequestCommandSearch("save");
  gui_->RequestCommandRun("file.save");
  const std::vector<application::Action> actions = Frame(presentation);
  EXPECT_EQ(ActionsOf<application::RequestSaveAction>(actions).size(), 1u);
  ASSERT_TRUE(gui_->CommandResult());
  EXPECT_EQ(gui_->CommandResult()->text, "Ran file.save (Save)");
  EXPECT_TRUE(gui_->CommandResult()->success);

  // An id that no command has still produces a result, with success false.
  gui_->RequestCommandRun("file.nothing");
  Frame(presentation);
  ASSERT_TRUE(gui_->CommandResult());
  EXPECT_FALSE(gui_->CommandResult()->success);

  gui_->RequestCommandSearch("theme");
  Frame(presentation);
  EXPECT_NE(gui_->CommandResult()->text.find("view.theme.dark"), std::string::npos);
}

}  // namespace
}  // namespace gui_test
