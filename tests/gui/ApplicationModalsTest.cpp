/*
 * Drives the modal dialogs and the loading screen through the whole interface. A test changes
 * fields of a PresentationState, draws frames with Frame or Settle, sends keys or clicks, and
 * checks the returned actions, the open popups or the drawn pixels. The presentation is what asks
 * a question: an answer only comes back as an action, and the test has to clear the field itself,
 * as the App would. A dialog must be settled open before a key is sent, because a key that arrives
 * with the question is not taken as an answer.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GuiFixture.h"

namespace gui_test {
namespace {

using application::PresentationState;

class ApplicationModalsTest : public GuiTest {
 protected:
  // Sends the press and the release back to back and draws nothing, so the caller has to draw
  // frames afterwards for the dialog to react.
  void Press(int32_t key) {
    Key(key);
    KeyUp(key);
  }
};

TEST_F(ApplicationModalsTest, UnsavedChangesAnswersSaveDiscardOrCancel) {
  struct Case {
    const char* name;
    // Counted from 0 at the dialog's right edge: Cancel is 0, Discard 1 and Save 2.
    int button_from_right;  // -1 for a key
    int32_t key;
    int32_t choice;
  };
  const Case cases[] = {
      {"Discard button", 1, 0, application::ResolveDiscardAction::kDiscard},
      {"Save button", 2, 0, application::ResolveDiscardAction::kSave},
      {"Cancel button", 0, 0, application::ResolveDiscardAction::kCancel},
      {"Enter", -1, GLFW_KEY_ENTER, application::ResolveDiscardAction::kSave},
      {"Escape", -1, GLFW_KEY_ESCAPE, application::ResolveDiscardAction::kCancel},
  };
  for (const Case& c : cases) {
    // The presentation is new for each case but gui_ is shared by all of them, so a case has to
    // close its dialog before the next one starts.
    PresentationState presentation = EditablePresentation();
    presentation.save_prompt_pending = true;
    // Showing the question must not answer it. Settling here also separates the opening of the
    // dialog from the key sent below.
    EXPECT_TRUE(Settle(presentation).empty()) << c.name;
    ASSERT_TRUE(gui_->IsModalActive()) << c.name;
    // 0 is a real button, the rightmost one, so only a negative number selects the key.
    if (c.button_from_right >= 0) {
      const ImVec2 center = ButtonCenter("Unsaved changes", c.button_from_right);
      Click(center.x, center.y);
    } else {
      Press(c.key);
    }
    // The answer comes in the frame that sees the key or the button's release; the App then stops asking.
    std::vector<application::ResolveDiscardAction> answers;
    // Stops at the first answer, so that save_prompt_pending can be cleared before another frame
    // is drawn with the question still asked.
    for (int frame = 0; frame < 3 && answers.empty(); ++frame) {
      answers = ActionsOf<application::ResolveDiscardAction>(Frame(presentation));
    }
    // Without an answer in three frames the vector is empty; the assertion then ends the test
    // before answers[0] is read.
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].choice, c.choice) << c.name;
    presentation.save_prompt_pending = false;
    Settle(presentation);
    EXPECT_FALSE(gui_->IsModalActive()) << c.name;
  }
}

TEST_F(ApplicationModalsTest, ReplaceProjectIgnoresEnterAndAnswersTheButtonsAndEscape) {
  PresentationState presentation = EditablePresentation();
  // The percent sign is deliberate input: "% d" is a valid printf conversion, so a name used as a
  // format string would come out garbled in the dialog.
  presentation.overwrite_prompt_name = "100% done.qvl";
  Settle(presentation);
  WritePng(GUI_TEST_OUTPUT_DIR "/replace_project.png");
  // Unlike the unsaved-changes dialog, where Enter saves, this one gives no answer to Enter;
  // replacing takes a click on the button.
  Press(GLFW_KEY_ENTER);
  EXPECT_TRUE(Settle(presentation).empty());

  Press(GLFW_KEY_ESCAPE);
  auto answers = ActionsOf<application::ConfirmOverwriteAction>(Settle(presentation));
  // One Escape gives exactly one answer, although the presentation still asks the question.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].overwrite);

  // The question stays while the presentation asks it, so the dialog opens again.
  Settle(presentation);
  const ImVec2 replace = ButtonCenter("Replace project?", 1);
  Click(replace.x, replace.y);
  answers = ActionsOf<application::ConfirmOverwriteAction>(Settle(presentation));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].overwrite);
}

TEST_F(ApplicationModalsTest, TheKeyPressedAsTheDialogOpensDoesNotAnswerIt) {
  PresentationState presentation = EditablePresentation();
  Settle(presentation);
  // No frame is drawn between setting the flag and sending Enter, so the dialog's first frame
  // meets the key. With a Settle in between, Enter would answer Save, as in the first test.
  presentation.save_prompt_pending = true;
  Press(GLFW_KEY_ENTER);
  EXPECT_TRUE(Settle(presentation).empty());
  // An empty action list would also result if the dialog had never opened, so the popup itself is
  // checked too.
  EXPECT_TRUE(PopupOpen("Unsaved changes"));
}

TEST_F(ApplicationModalsTest, UnsavedChangesWaitsForOtherPopups) {
  PresentationState presentation = EditablePresentation();
  // Both questions are set before the first frame, so neither gets ahead by being asked earlier;
  // the replace question is the one that opens.
  presentation.overwrite_prompt_name = "house.qvl";
  presentation.save_prompt_pending = true;
  Settle(presentation);
  EXPECT_TRUE(PopupOpen("Replace project?"));
  EXPECT_FALSE(PopupOpen("Unsaved changes"));
}

TEST_F(ApplicationModalsTest, EachNewErrorRaisesTheErrorDialog) {
  PresentationState presentation = EditablePresentation();
  presentation.last_error = "The file is damaged.";
  // The serial, not the text, makes an error new. The text stays the same throughout: after Escape
  // the dialog stays closed while the serial is 2, and it opens again at 3.
  presentation.last_error_serial = 2;
  Settle(presentation);
  EXPECT_TRUE(PopupOpen("Application error"));
  Press(GLFW_KEY_ESCAPE);
  Settle(presentation);
  EXPECT_FALSE(PopupOpen("Application error"));
  presentation.last_error_serial = 3;
  Settle(presentation);
  EXPECT_TRUE(PopupOpen("Application error"));
  Press(GLFW_KEY_ENTER);
  Settle(presentation);
  EXPECT_FALSE(PopupOpen("Application error"));
}

TEST_F(ApplicationModalsTest, LoadingKeepsAllInputAndStopsTheFrame) {
  PresentationState presentation = EditablePresentation();
  presentation.loading = true;
  presentation.loading_name = "warehouse.glb";
  // A single frame is enough for the loading state to count as modal.
  Frame(presentation);
  EXPECT_TRUE(gui_->IsModalActive());
  // HandleEvent returns true for an event the interface keeps. The shortcut and the dropped files
  // are kept while loading; the resize is not.
  EXPECT_TRUE(gui_->HandleEvent(
      {.type = platform::EventType::kKeyDown, .key_code = GLFW_KEY_Z, .modifiers = platform::kModifierCtrl}));
  EXPECT_TRUE(gui_->HandleEvent({.type = platform::EventType::kFilesDropped}));
  EXPECT_FALSE(gui_->HandleEvent({.type = platform::EventType::kResized}));
  // Shortcuts do nothing while loading.
  EXPECT_TRUE(Frame(presentation).empty());
  WritePng(GUI_TEST_OUTPUT_DIR "/loading.png");

  presentation.loading = false;
  Settle(presentation);
  EXPECT_FALSE(gui_->IsModalActive());
}

// The window skips drawing the 3D view while the interface says it covers the window; the view must show nowhere.
TEST_F(ApplicationModalsTest, TheLoadingScreenCoversTheWholeWindowAndOnlyWhileItShows) {
  PresentationState presentation = EditablePresentation();
  Settle(presentation);
  EXPECT_FALSE(gui_->CoversWindow());
  presentation.loading = true;
  presentation.loading_name = "warehouse.skp";
  Settle(presentation);
  EXPECT_TRUE(gui_->CoversWindow());
  view_stand_in_ = {0.0f, 0.0f, 0.0f};
  Frame(presentation);
  const std::vector<uint8_t> over_black = ReadPixels();
  // The logo's animation moves by a negligible step between the two frames.
  frame_seconds_ = 1e-4;
  view_stand_in_ = {1.0f, 1.0f, 1.0f};
  Frame(presentation);
  const std::vector<uint8_t> over_white = ReadPixels();
  // The loop below indexes both images with the same i, so their sizes have to agree first.
  ASSERT_EQ(over_black.size(), over_white.size());
  size_t shown_through = 0;
  for (size_t i = 0; i < over_black.size(); ++i) {
    if (std::abs(int{over_black[i]} - int{over_white[i]}) > 2) ++shown_through;
  }
  EXPECT_EQ(shown_through, 0u) << "channels where the view shows through the loading screen";

  presentation.loading = false;
  Settle(presentation);
  EXPECT_FALSE(gui_->CoversWindow());
}

// The loading screen leaves out the modal dimming over its backdrop; a question asked after the load dims the window
// again.
TEST_F(ApplicationModalsTest, AQuestionAfterALoadDimsTheWindowAgain) {
  PresentationState presentation = EditablePresentation();
  // The load comes first on purpose: the test fails if the loading screen's missing dimming
  // outlives the load.
  presentation.loading = true;
  Settle(presentation);
  presentation.loading = false;
  Settle(presentation);
  const std::optional<application::ViewportRect> view = gui_->ViewportRect();
  ASSERT_TRUE(view.has_value());
  // A point of the view away from the dialog in the middle of the window.
  const size_t x = static_cast<size_t>(view->x + 4), y = static_cast<size_t>(view->y + view->height - 4);
  // Each pixel takes four bytes and each row width_ pixels. With a width of 800, the point x 4, y
  // 2 starts at (2 * 800 + 4) * 4 = 6416. The fourth byte is not compared.
  const auto pixel = [&](const std::vector<uint8_t>& pixels) {
    const size_t at = (y * static_cast<size_t>(width_) + x) * 4;
    return std::array<uint8_t, 3>{pixels[at], pixels[at + 1], pixels[at + 2]};
  };
  // White leaves room to get darker; over a black view dimming could not be measured.
  view_stand_in_ = {1.0f, 1.0f, 1.0f};
  Frame(presentation);
  const std::array<uint8_t, 3> undimmed = pixel(ReadPixels());
  presentation.save_prompt_pending = true;
  Settle(presentation);
  ASSERT_TRUE(PopupOpen("Unsaved changes"));
  Frame(presentation);
  const std::array<uint8_t, 3> dimmed = pixel(ReadPixels());
  // Each channel has to drop by more than 40 steps: from 255 it must reach 214 or less.
  for (size_t channel = 0; channel < 3; ++channel)
    EXPECT_LT(int{dimmed[channel]} + 40, int{undimmed[channel]}) << channel;
}

}  // namespace
}  // namespace gui_test
