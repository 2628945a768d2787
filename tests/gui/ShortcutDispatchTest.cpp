/*
 * Drives the whole interface through simulated key events and checks which actions a frame
 * returns, which popups open and what a competing text field receives. An event is queued first
 * and takes effect in the frame drawn after it, so the order of Key, Char, Frame and KeyUp matters
 * throughout. FieldFrame draws the interface with the field, while a plain Frame leaves the field
 * out and so ends its hold on the keyboard. Custom shortcuts arrive through preferences and plugin
 * shortcuts through the presentation.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>

#include "GuiFixture.h"
#include "application/commands/CommandSearch.h"
#include "services/preferences/Preferences.h"

namespace gui_test {
namespace {

using application::PresentationState;
using platform::kModifierAlt;
using platform::kModifierCtrl;
using platform::kModifierShift;
using platform::kModifierSuper;

// The interface with a text field of its own beside it, focused from its first frame.
class ShortcutDispatchTest : public GuiTest {
 protected:
  std::vector<application::Action> FieldFrame(const PresentationState& presentation) {
    return Frame(presentation, [this] {
      ImGui::SetNextWindowPos({300, 200});
      ImGui::Begin("Field");
      // Focus is requested only as the window appears; asking in every frame would keep restarting
      // the field's focus.
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##text", &typed_);
      ImGui::End();
    });
  }

  // Draws two frames before typing so that the focus request has taken hold, then gives each
  // character a frame of its own. An empty text therefore just focuses the field.
  void TypeIntoField(const PresentationState& presentation, const std::string& text) {
    FieldFrame(presentation);
    FieldFrame(presentation);
    for (const char c : text) {
      Char(static_cast<uint32_t>(c));
      FieldFrame(presentation);
    }
  }

  // Applies otherwise default preferences, so shortcuts set by an earlier call are replaced, not
  // added to.
  void UseShortcuts(application::CustomShortcuts shortcuts) {
    preferences::UserPreferences preferences;
    preferences.shortcuts = std::move(shortcuts);
    gui_->ApplyPreferences(preferences);
  }

  // Looks at ImGui's stack of open popups, so it reports a popup of whatever kind, not the palette
  // in particular.
  static bool PopupOpen() { return !ImGui::GetCurrentContext()->OpenPopupStack.empty(); }

  std::string typed_;
};

TEST_F(ShortcutDispatchTest, CtrlZUndoesTheDocumentOnlyWhileItCanAndTheFieldOtherwise) {
  PresentationState presentation = EditablePresentation();
  presentation.can_undo = true;
  TypeIntoField(presentation, "ab");
  ASSERT_EQ(typed_, "ab");
  Key(GLFW_KEY_Z, kModifierCtrl);
  // The field has the focus here, yet the document's undo takes the chord and the field must keep
  // its text.
  EXPECT_EQ(ActionsOf<application::UndoAction>(FieldFrame(presentation)).size(), 1u);
  KeyUp(GLFW_KEY_Z, kModifierCtrl);
  FieldFrame(presentation);
  EXPECT_EQ(typed_, "ab");

  presentation.can_undo = false;
  Key(GLFW_KEY_Z, kModifierCtrl);
  EXPECT_TRUE(ActionsOf<application::UndoAction>(FieldFrame(presentation)).empty());
  KeyUp(GLFW_KEY_Z, kModifierCtrl);
  FieldFrame(presentation);
  // Checks only that the text changed, since how many characters one undo step removes is ImGui's
  // affair.
  EXPECT_NE(typed_, "ab");
}

TEST_F(ShortcutDispatchTest, ShiftSOpensThePaletteOnlyWhenNothingTakesTyping) {
  PresentationState typing = EditablePresentation();
  // A tool that is reading typed input blocks the palette even though no text field exists.
  typing.tool_is_typing = true;
  Frame(typing);
  Key(GLFW_KEY_S, kModifierShift);
  Frame(typing);
  Frame(typing);
  EXPECT_FALSE(PopupOpen());
  KeyUp(GLFW_KEY_S, kModifierShift);

  const PresentationState presentation = EditablePresentation();
  TypeIntoField(presentation, "x");
  Key(GLFW_KEY_S, kModifierShift);
  // A real press of Shift+S delivers both a key event and a character, so both are sent: the
  // character must land in the field while the key opens nothing.
  Char('S', kModifierShift);
  FieldFrame(presentation);
  FieldFrame(presentation);
  EXPECT_FALSE(PopupOpen());
  EXPECT_EQ(typed_, "xS");
  KeyUp(GLFW_KEY_S, kModifierShift);

  Frame(presentation);  // the field is gone
  Frame(presentation);
  Key(GLFW_KEY_S, kModifierShift);
  Frame(presentation);
  Frame(presentation);
  EXPECT_TRUE(PopupOpen());
}

TEST_F(ShortcutDispatchTest, ACustomCtrlKSilencesThePalettesOwn) {
  const PresentationState presentation = EditablePresentation();
  Frame(presentation);
  Key(GLFW_KEY_K, kModifierCtrl);
  Frame(presentation);
  Frame(presentation);
  EXPECT_TRUE(PopupOpen());
  // Ctrl+K is released and the palette closed again, so that the second press is a new one and a
  // popup seen later can't be left over from the first.
  KeyUp(GLFW_KEY_K, kModifierCtrl);
  Key(GLFW_KEY_ESCAPE);
  Frame(presentation);
  KeyUp(GLFW_KEY_ESCAPE);
  Frame(presentation);
  ASSERT_FALSE(PopupOpen());

  UseShortcuts({{"view.environment.sky", "Ctrl+K"}});
  Frame(presentation);
  Key(GLFW_KEY_K, kModifierCtrl);
  const auto environments = ActionsOf<application::SetEnvironmentAction>(Frame(presentation));
  Frame(presentation);
  // One press must run the custom command once and leave the palette shut, even after the further
  // frame in which it could have appeared.
  ASSERT_EQ(environments.size(), 1u);
  EXPECT_EQ(environments[0].mode, 1);
  EXPECT_FALSE(PopupOpen());
}

TEST_F(ShortcutDispatchTest, APluginCommandsShortcutRunsItWhileItMayRun) {
  PresentationState presentation = EditablePresentation();
  presentation.plugins = {
      {.id = "levels",
       .name = "Levels",
       .commands = {{.id = "next", .title = "Next Level", .selection_only = true, .shortcut = "Ctrl+Shift+L"},
                    {.id = "palette", .title = "Takes Ctrl+K", .shortcut = "Ctrl+K"}}}};
  // The first frame lets the interface see the current presentation before the key goes down. The
  // key is released afterwards so that the next call counts as a new press.
  const auto press = [&](int key, uint32_t modifiers) {
    Frame(presentation);
    Key(key, modifiers);
    const auto runs = ActionsOf<application::RunPluginCommandAction>(Frame(presentation));
    KeyUp(key, modifiers);
    Frame(presentation);
    return runs;
  };
  EXPECT_TRUE(press(GLFW_KEY_L, kModifierCtrl | kModifierShift).empty()) << "it needs a selection";
  presentation.has_selection = true;
  const auto runs = press(GLFW_KEY_L, kModifierCtrl | kModifierShift);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin_id, "levels");
  EXPECT_EQ(runs[0].command_id, "next");

  // A plugin holding Ctrl+K keeps the palette's own chord from it, and gets it.
  const auto palette = press(GLFW_KEY_K, kModifierCtrl);
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(palette[0].command_id, "palette");
  EXPECT_FALSE(PopupOpen());
  // The selection is still there, so the plugin's error alone is what stops the command now.
  presentation.plugins[0].error = "stopped";
  EXPECT_TRUE(press(GLFW_KEY_L, kModifierCtrl | kModifierShift).empty());
}

TEST_F(ShortcutDispatchTest, SuperOrAltGrTypingFireNothing) {
  const PresentationState presentation = EditablePresentation();
  UseShortcuts({{"view.environment.sky", "Ctrl+Alt+Q"}});
  Frame(presentation);
  // The extra Super modifier makes this a different chord from Ctrl+S, so nothing may be saved.
  Key(GLFW_KEY_S, kModifierCtrl | kModifierSuper);
  EXPECT_TRUE(ActionsOf<application::RequestSaveAction>(Frame(presentation)).empty());
  KeyUp(GLFW_KEY_S, kModifierCtrl | kModifierSuper);

  // X11 reports AltGr as right Alt, with Ctrl: "@" typed into a field runs no Ctrl+Alt+Q.
  TypeIntoField(presentation, "");
  Key(GLFW_KEY_RIGHT_ALT, kModifierCtrl | kModifierAlt);
  Key(GLFW_KEY_Q, kModifierCtrl | kModifierAlt);
  Char('@', kModifierCtrl | kModifierAlt);
  EXPECT_TRUE(ActionsOf<application::SetEnvironmentAction>(FieldFrame(presentation)).empty());
  KeyUp(GLFW_KEY_Q, kModifierCtrl | kModifierAlt);
  KeyUp(GLFW_KEY_RIGHT_ALT, kModifierCtrl);
  FieldFrame(presentation);
  EXPECT_EQ(typed_, "@");

  // Without typing, the same keys are the shortcut.
  Frame(presentation);
  // The field is no longer drawn and no character comes with the key, so nothing marks this press
  // as typing.
  Key(GLFW_KEY_Q, kModifierCtrl | kModifierAlt);
  EXPECT_EQ(ActionsOf<application::SetEnvironmentAction>(Frame(presentation)).size(), 1u);
}

}  // namespace
}  // namespace gui_test
