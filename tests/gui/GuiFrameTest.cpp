#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

#include "GuiFixture.h"
#include "HeadlessContext.h"
#include "detail/Settling.h"
#include "gui/ModalDialog.h"
#include "gui/theme/Theme.h"

namespace gui_test {
namespace {

using application::PresentationState;
using platform::kModifierAlt;
using platform::kModifierCtrl;
using platform::kModifierShift;
using platform::kModifierSuper;

class GuiFrameTest : public GuiTest {};

TEST_F(GuiFrameTest, ViewportTakesTheRoomBetweenTheBarsBesideTheColumnOfPanels) {
  EXPECT_FALSE(gui_->ViewportRect());
  Frame(EditablePresentation());
  const float menu_bar = ImGui::GetFrameHeight();
  ASSERT_TRUE(gui_->ViewportRect());
  // The Outliner and Properties are open at first start, in a column 340 pixels wide.
  EXPECT_EQ(*gui_->ViewportRect(), (application::ViewportRect{0, menu_bar + 60, 660, 600 - menu_bar - 60 - 34}));
}

TEST_F(GuiFrameTest, InterfaceShortcutsFireOnThePressWithExactlyTheirModifiers) {
  struct Case {
    const char* name;
    uint32_t modifiers;
    bool saves;
    bool saves_as;
  };
  const Case cases[] = {
      {"Ctrl+S", kModifierCtrl, true, false},
      {"Ctrl+Shift+S", kModifierCtrl | kModifierShift, false, true},
      {"Ctrl+Alt+S", kModifierCtrl | kModifierAlt, false, false},
      {"Ctrl+Super+S", kModifierCtrl | kModifierSuper, false, false},
      {"S", 0, false, false},
  };
  const PresentationState presentation = EditablePresentation();
  for (const Case& c : cases) {
    Frame(presentation);
    Key(GLFW_KEY_S, c.modifiers);
    const auto saves = ActionsOf<application::RequestSaveAction>(Frame(presentation));
    EXPECT_EQ(saves.size(), (c.saves || c.saves_as) ? 1u : 0u) << c.name;
    if (!saves.empty()) {
      EXPECT_EQ(saves[0].save_as, c.saves_as) << c.name;
    }
    // Held and repeated, the key does not fire again.
    Key(GLFW_KEY_S, c.modifiers, true);
    EXPECT_TRUE(ActionsOf<application::RequestSaveAction>(Frame(presentation)).empty()) << c.name;
    KeyUp(GLFW_KEY_S, c.modifiers);
  }
}

TEST_F(GuiFrameTest, APressReleasedBeforeTheFrameStillFiresOnce) {
  PresentationState presentation = EditablePresentation();
  Frame(presentation);
  Key(GLFW_KEY_LEFT_CONTROL, kModifierCtrl);
  Key(GLFW_KEY_Z, kModifierCtrl);
  KeyUp(GLFW_KEY_Z, kModifierCtrl);
  KeyUp(GLFW_KEY_LEFT_CONTROL, kModifierCtrl);
  EXPECT_EQ(ActionsOf<application::UndoAction>(Frame(presentation)).size(), 1u);
  EXPECT_TRUE(ActionsOf<application::UndoAction>(Frame(presentation)).empty());

  // A command that cannot run now leaves the key without effect.
  presentation.can_undo = false;
  Key(GLFW_KEY_Z, kModifierCtrl);
  EXPECT_TRUE(ActionsOf<application::UndoAction>(Frame(presentation)).empty());
}

// Two clicks on the same tool button in consecutive frames (a slow frame and a quick hand) each select the tool: the
// button shows up in between, though no frame came between the first release and the second press.
TEST_F(GuiFrameTest, ClicksInConsecutiveFramesEachCount) {
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  const float top = ImGui::GetFrameHeight() + 10;
  MoveTo(100, top + 20);
  Frame(presentation);
  std::vector<application::Action> actions;
  for (int click = 0; click < 2; ++click) {
    Click(100, top + 20);
    for (application::Action& action : Frame(presentation)) actions.push_back(std::move(action));
  }
  for (application::Action& action : Settle(presentation)) actions.push_back(std::move(action));
  EXPECT_EQ(ActionsOf<application::SelectToolAction>(actions).size(), 2u);
}

// The bars and open menus lie under their points from the frame that drew them; the view between them does not.
TEST_F(GuiFrameTest, TheInterfaceLiesUnderItsBarsAndOpenMenus) {
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  const auto press_at = [](float x, float y) {
    return platform::WindowEvent{
        .type = platform::EventType::kMouseDown, .mouse_button = platform::kMouseLeft, .mouse_x = x, .mouse_y = y};
  };
  const float menu_bar = ImGui::GetFrameHeight();
  EXPECT_TRUE(gui_->LiesUnder(press_at(20, menu_bar / 2)));
  EXPECT_TRUE(gui_->LiesUnder(press_at(500, menu_bar + 30)));  // the tool bar
  EXPECT_TRUE(gui_->LiesUnder(press_at(500, 590)));            // the status bar
  EXPECT_FALSE(gui_->LiesUnder(press_at(60, 300)));

  Click(20, menu_bar / 2);
  Settle(presentation);
  ASSERT_TRUE(PopupOpen("##Menu_00"));
  EXPECT_TRUE(gui_->LiesUnder(press_at(60, menu_bar + 60)));
}

// The capture answers for where the pointer rested at the last frame; a press that comes with the pointer already
// in the view belongs to the view, unless a menu is open, which the press closes.
TEST_F(GuiFrameTest, APressInTheViewReachesItWhateverThePointerRestedOverBefore) {
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  MoveTo(500, 590);  // the status bar
  Settle(presentation);
  ASSERT_TRUE(gui_->GetInputCapture().mouse);
  const platform::WindowEvent press{
      .type = platform::EventType::kMouseDown, .mouse_button = platform::kMouseLeft, .mouse_x = 60, .mouse_y = 300};
  EXPECT_FALSE(gui_->TakesPress(press));
  EXPECT_TRUE(gui_->TakesPress(
      {.type = platform::EventType::kMouseDown, .mouse_button = platform::kMouseLeft, .mouse_x = 500, .mouse_y = 590}));

  Click(20, ImGui::GetFrameHeight() / 2);
  Settle(presentation);
  ASSERT_TRUE(PopupOpen("##Menu_00"));
  EXPECT_TRUE(gui_->TakesPress(press)) << "the press closes the open menu";
}

TEST_F(GuiFrameTest, DocumentShortcutsFollowTheFileOption) {
  gui_->Initialize(1, {.document_file_commands = false}, {}, false);
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  Key(GLFW_KEY_N, kModifierCtrl);
  Key(GLFW_KEY_Z, kModifierCtrl);
  const std::vector<application::Action> actions = Frame(presentation);
  EXPECT_TRUE(ActionsOf<application::NewDocumentAction>(actions).empty());
  EXPECT_EQ(ActionsOf<application::UndoAction>(actions).size(), 1u);
}

TEST_F(GuiFrameTest, ToolButtonsSelectTheirTools) {
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  const float top = ImGui::GetFrameHeight() + 10;
  // Select at 16..56, then after the spacing and the group separator Line at 80..120.
  Click(100, top + 20);
  // The press shows in one frame and the button answers its release in the next.
  const auto selected = ActionsOf<application::SelectToolAction>(Settle(presentation));
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].tool, tools::ToolKind::kLine);
}

TEST_F(GuiFrameTest, TextTypedWithAltGrReachesAFocusedFieldOnce) {
  std::string typed;
  auto frame_with_field = [&] {
    ResizeTarget();
    gui_->NewFrame({.width = width_, .height = height_, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
    (void)gui_->Draw(EditablePresentation(), std::nullopt);
    ImGui::SetNextWindowPos({300, 200});
    ImGui::Begin("Field");
    char buffer[32] = {};
    std::copy_n(typed.begin(), std::min<size_t>(typed.size(), 31), buffer);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    if (ImGui::InputText("##text", buffer, sizeof buffer)) typed = buffer;
    ImGui::End();
    gui_->Render();
  };
  frame_with_field();
  frame_with_field();
  // AltGr arrives as Ctrl and Alt held with the character.
  Key(GLFW_KEY_RIGHT_ALT, kModifierCtrl | kModifierAlt);
  Key(GLFW_KEY_Q, kModifierCtrl | kModifierAlt);
  Char('@', kModifierCtrl | kModifierAlt);
  frame_with_field();
  KeyUp(GLFW_KEY_Q, kModifierCtrl | kModifierAlt);
  KeyUp(GLFW_KEY_RIGHT_ALT, kModifierCtrl);
  frame_with_field();
  EXPECT_EQ(typed, "@");
  EXPECT_TRUE(gui_->GetInputCapture().keyboard);
}

TEST_F(GuiFrameTest, OnlyWindowsThatExistHaveCommands) {
  const PresentationState presentation = EditablePresentation();
  gui_->RequestCommandSearch("window.");
  Frame(presentation);
  ASSERT_TRUE(gui_->CommandResult());
  const std::string& listing = gui_->CommandResult()->text;
  EXPECT_NE(listing.find("window.diagnostics:"), std::string::npos) << listing;
  EXPECT_NE(listing.find("window.keyboard_shortcuts"), std::string::npos) << listing;
  EXPECT_NE(listing.find("window.outliner"), std::string::npos) << listing;
  EXPECT_NE(listing.find("window.materials"), std::string::npos) << listing;

  gui_->RequestCommandRun("window.diagnostics");
  Frame(presentation);
  gui_->RequestCommandSearch("window.diagnostics");
  Frame(presentation);
  EXPECT_NE(gui_->CommandResult()->text.find("[on]"), std::string::npos) << gui_->CommandResult()->text;
}

TEST_F(GuiFrameTest, SettlesOnceInputIsTakenAndPopupsHaveAppeared) {
  EXPECT_TRUE(gui::Gui().IsSettled());  // before Initialize
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  Frame(presentation);
  EXPECT_TRUE(gui_->IsSettled());
  MoveTo(10, 300);
  EXPECT_FALSE(gui_->IsSettled());
  Frame(presentation);
  EXPECT_TRUE(gui_->IsSettled());

  // A click released before the frame shows held for that frame; its release is due in the next.
  Click(500, 300);
  Frame(presentation);
  EXPECT_FALSE(gui_->IsSettled());
  Frame(presentation);
  EXPECT_TRUE(gui_->IsSettled());

  PresentationState failing = presentation;
  failing.last_error = "Could not read the file.";
  failing.last_error_serial = 1;
  Frame(failing);
  EXPECT_FALSE(gui_->IsSettled());
  Settle(failing);
  EXPECT_TRUE(gui_->IsSettled());
  EXPECT_TRUE(gui_->IsModalActive());
}

// A child region scrolled out of its window is hidden again in every frame: the layout is still settled.
TEST(LayoutSettling, AChildScrolledOutOfViewDoesNotKeepTheLayoutSettling) {
  ImGuiContext* context = CreateHeadlessContext({400, 300});
  const auto frame = [](float child_at) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({200, 200});
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Dummy({10, child_at});
    ImGui::BeginChild("card", {100, 40});
    ImGui::TextUnformatted("card");
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
  };
  for (const float child_at : {20.0f, 1000.0f}) {
    for (int i = 0; i < 4; ++i) frame(child_at);
    EXPECT_FALSE(gui::detail::LayoutSettling(*context)) << "child at " << child_at;
  }
  ImGui::DestroyContext(context);
}

// A dialog given its width every frame but fitting its height settles, so the window can rest while it shows (the
// loading dialog shows for as long as a model loads).
TEST(LayoutSettling, ADialogOfAGivenWidthAndFittedHeightSettles) {
  ImGuiContext* context = CreateHeadlessContext({800, 600});
  const auto frame = [](const char* text) {
    ImGui::NewFrame();
    if (!ImGui::IsPopupOpen("Sized")) ImGui::OpenPopup("Sized");
    {
      const gui::ModalDialog dialog("Sized", {.size = ImVec2{300, 0}, .sizeCondition = ImGuiCond_Always});
      if (dialog.IsOpen()) ImGui::TextWrapped("%s", text);
    }
    ImGui::Render();
  };
  const char* shorter = "One line.";
  const char* longer = "A text long enough to wrap over several lines in a dialog three hundred pixels wide.";
  float heights[2] = {};
  for (int which = 0; which < 2; ++which) {
    // Enough frames for the background behind the dialog to have dimmed.
    for (int i = 0; i < 30; ++i) frame(which == 0 ? shorter : longer);
    EXPECT_FALSE(gui::detail::LayoutSettling(*context)) << which;
    const ImGuiWindow* window = ImGui::FindWindowByName("Sized");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, gui::theme::Scaled(ImVec2{300, 0}).x) << which;
    heights[which] = window->Size.y;
  }
  EXPECT_GT(heights[1], heights[0]);
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace gui_test
