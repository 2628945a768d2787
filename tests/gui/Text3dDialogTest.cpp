/*
 * Tests the 3D text dialog at three levels. CanBuild3dText is called directly with wordings and
 * fonts, the dialog is drawn alone to check where its preview goes, and the full interface is
 * driven through commands, keys and clicks to place a text. Preview positions depend on the
 * dialog's measured edges, so the dialog has to be drawn before Preview is asked for.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GuiFixture.h"
#include "HeadlessImGuiTest.h"
#include "detail/Text3dDialog.h"
#include "platform/WindowEvent.h"

namespace gui::detail {
namespace {

using application::Text3dParameters;

TEST(Text3dDialog, OnlyVisibleWordingInAListedReadableFontBuilds) {
  struct Case {
    const char* name;
    Text3dParameters options;
    bool builds;
  };
  // Spaces, tabs and line breaks alone don't build, but U+00A0 does. An unknown font refuses even
  // a good wording.
  const std::vector<Case> cases{
      {"blank lines", {.text = " \n\t\r\n "}, false},
      {"one visible character", {.text = "\n x"}, true},
      {"a non-breaking space counts as visible", {.text = "\u00a0"}, true},
      {"a font no longer installed", {.text = "Sign", .font = "no such family|Bold"}, false},
  };
  for (const Case& test : cases) EXPECT_EQ(CanBuild3dText(test.options), test.builds) << test.name;
}

class Text3dPreviewTest : public gui_test::HeadlessImGuiTest {
 protected:
  // Opens a new text with its dialog at the anchor; returns the dialog's right and bottom edges.
  ImVec2 Open(ImVec2 anchor) {
    dialog_.OpenNew();
    // ImGui can need more than one frame to settle a new window's size, and the edges returned
    // below are read from the last one.
    for (int frame = 0; frame < 3; ++frame) {
      Frame([&](std::vector<application::Action>& actions) { dialog_.Draw({}, actions, anchor); });
    }
    const ImGuiWindow* window = ImGui::FindWindowByName(kText3dTitle);
    return {window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
  }

  Text3dDialog dialog_;
};

TEST_F(Text3dPreviewTest, ANewTextIsPreviewedInTheLargerFreePartOfTheView) {
  const ImVec2 dialog_end = Open({0, 0});
  struct Case {
    const char* name;
    ImVec2 view_min;
    ImVec2 view_max;
    ImVec2 centre;
  };
  // The expected centres come from the measured dialog. If it ended at x = 400, the first view
  // would leave 400 to 1000 free, centred at 700. The second view has no room at the right, so the
  // part below is taken.
  const std::vector<Case> cases{
      {"right of a dialog at the left", {0, 0}, {1000, 300}, {(dialog_end.x + 1000) / 2, 150}},
      {"below a dialog as wide as the view", {0, 0}, {dialog_end.x, 700}, {dialog_end.x / 2, (dialog_end.y + 700) / 2}},
  };
  for (const Case& test : cases) {
    const auto preview = dialog_.Preview(test.view_min, test.view_max, 2.0f);
    ASSERT_TRUE(preview.has_value()) << test.name;
    const auto& lettering = std::get<application::Text3dPreview>(*preview);
    EXPECT_EQ(lettering.parameters.text, "Text");
    // A new text has no definition yet, only the parameters from the dialog.
    EXPECT_FALSE(lettering.definition.has_value());
    ASSERT_TRUE(lettering.screen_point.has_value()) << test.name;
    // In the view's pixels, two per screen pixel here.
    EXPECT_FLOAT_EQ(lettering.screen_point->x, test.centre.x * 2) << test.name;
    EXPECT_FLOAT_EQ(lettering.screen_point->y, test.centre.y * 2) << test.name;
  }
  // With no free part at all, the view's centre is left to the presentation.
  const auto covered = dialog_.Preview({0, 0}, dialog_end, 1.0f);
  ASSERT_TRUE(covered.has_value());
  EXPECT_FALSE(std::get<application::Text3dPreview>(*covered).screen_point.has_value());
}

class Text3dWindowTest : public gui_test::GuiTest {};

TEST_F(Text3dWindowTest, PlacingKeepsTheSettingsForTheNextTextAndBlankWordingPlacesNothing) {
  application::PresentationState presentation = gui_test::EditablePresentation();
  Settle(presentation);
  // The wording has the keys as the dialog opens; Ctrl+A and typing replace it.
  const auto replace_wording = [&](std::string_view text) {
    gui_->RequestCommandRun("edit.text_3d.add");
    Settle(presentation);
    ASSERT_TRUE(PopupOpen("3D Text"));
    Key(GLFW_KEY_A, platform::kModifierCtrl);
    Frame(presentation);
    // Typed characters count only once Ctrl is let go.
    KeyUp(GLFW_KEY_A);
    Frame(presentation);
    for (const char c : text) Char(static_cast<uint32_t>(c));
    Settle(presentation);
  };
  replace_wording("Sign");
  WritePng(GUI_TEST_OUTPUT_DIR "/text_3d_new.png");
  // The position is taken while the dialog is open and used again for the second click, which
  // relies on the dialog reopening in the same place.
  const ImVec2 place = ButtonCenter("3D Text", 1);
  Click(place.x, place.y);
  std::vector<application::Place3dTextAction> placed =
      gui_test::ActionsOf<application::Place3dTextAction>(Settle(presentation));
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].parameters.text, "Sign");
  // Height and depth were never touched, so the placed text carries the dialog's starting values.
  EXPECT_DOUBLE_EQ(placed[0].parameters.height, 0.5);
  EXPECT_DOUBLE_EQ(placed[0].parameters.depth, 0.1);
  EXPECT_FALSE(PopupOpen("3D Text"));

  // The next text starts from the last one; blank wording keeps the dialog open and places nothing.
  replace_wording(" ");
  Click(place.x, place.y);
  EXPECT_TRUE(gui_test::ActionsOf<application::Place3dTextAction>(Settle(presentation)).empty());
  // The dialog staying open shows that the blank wording was refused, not that the text was placed
  // unnoticed.
  EXPECT_TRUE(PopupOpen("3D Text"));
}

TEST_F(Text3dWindowTest, EditingNeedsASelected3dText) {
  application::PresentationState presentation = gui_test::EditablePresentation();
  Settle(presentation);
  gui_->RequestCommandRun("edit.text_3d.edit");
  Settle(presentation);
  // Stops the test before the result is dereferenced below if the command left none.
  ASSERT_TRUE(gui_->CommandResult().has_value());
  EXPECT_FALSE(gui_->CommandResult()->success);
  EXPECT_FALSE(PopupOpen("3D Text"));
}

}  // namespace
}  // namespace gui::detail
