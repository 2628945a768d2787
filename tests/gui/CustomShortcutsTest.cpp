/*
 * Checks how custom keyboard shortcuts are captured, resolved against menu commands, migrated and
 * stored. An entry maps a command's key, its id or else its menu path, to a chord text such as
 * "Ctrl+Alt+O". The first group drives the capture window through frames: open, draw, begin a
 * change, draw, press, then read the appended actions. The plain tests call the resolving,
 * migrating and binding functions directly on small command lists. The last group goes through the
 * complete interface, its preferences and a rebuilt instance. A change leaves as an action holding
 * the complete new map, not a difference.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "application/commands/ShortcutText.h"
#include "detail/CustomShortcuts.h"
#include "detail/KeyboardShortcutsWindow.h"
#include "services/preferences/Preferences.h"

namespace gui_test {
namespace {

using application::CustomShortcuts;
using application::SetCustomShortcutsAction;
using gui::MenuCommand;
using gui::detail::KeyboardShortcutsWindow;
using platform::kModifierAlt;
using platform::kModifierCtrl;
using platform::kModifierShift;

// The empty lambda matters: a command whose action is null counts as ambiguous and cannot take a
// custom shortcut. The chord is parsed only from a non-empty text, so a command without a built-in
// shortcut keeps its default chord.
MenuCommand Command(std::string path, std::string id = {}, std::string shortcut = {}) {
  MenuCommand command{.path = std::move(path), .shortcut = std::move(shortcut), .action = [] {}};
  command.commandId = std::move(id);
  if (!command.shortcut.empty()) command.chord = gui::ParseInterfaceChord(command.shortcut);
  return command;
}

// Keeps the commands, the map and the window alive between frames, so a capture begun in one frame
// is still running when a later frame delivers the key.
class KeyboardShortcutsWindowTest : public GuiTest {
 protected:
  KeyboardShortcutsWindowTest() {
    // One command with a built-in shortcut to collide with, two that are free to take one, and one
    // without an id, which can be addressed only by its menu path.
    bound_ = {Command("File > Save", "file.save", "Ctrl+S"), Command("Window > Outliner", "window.outliner"),
              Command("Window > Layers", "window.layers"), Command("Help > Plain Item")};
  }

  // One frame in which the window draws; returns what it appended. Nothing of the interface's own may run, so
  // that every chord reaches the window.
  std::vector<application::Action> WindowFrame() {
    application::PresentationState presentation = EditablePresentation();
    presentation.document_available = false;
    std::vector<application::Action> appended;
    Frame(presentation, [&] { window_.Draw(bound_, map_, appended); });
    return appended;
  }

  // Presses the key with the modifiers while the window captures, and returns what the frame appended.
  std::vector<application::Action> Press(int key, uint32_t modifiers) {
    // The key has to be down before the frame that reads it. The release gets a frame of its own,
    // so the next press starts from a released key; whatever that second frame appends is dropped.
    Key(key, modifiers);
    std::vector<application::Action> appended = WindowFrame();
    KeyUp(key, modifiers);
    WindowFrame();
    return appended;
  }

  // Open() comes first because it ends a running capture; called after BeginChange() it would undo
  // it. The last frame lets the window draw in its capturing state before a key arrives.
  void Capture(const std::string& key) {
    window_.Open();
    WindowFrame();
    window_.BeginChange(key);
    WindowFrame();
  }

  std::vector<MenuCommand> bound_;
  // Draw() edits this map in place as well as appending an action, so tests can compare the two.
  CustomShortcuts map_;
  KeyboardShortcutsWindow window_;
};

TEST_F(KeyboardShortcutsWindowTest, RefusedChordsSayWhyAndKeepCapturing) {
  struct Case {
    const char* name;
    int key;
    uint32_t modifiers;
    const char* message;
  };
  const Case cases[] = {
      {"K", GLFW_KEY_K, 0,
       "Shortcuts need Ctrl or Alt, or a function key, so they don't take keys from tools and typed values."},
      {"Shift+K", GLFW_KEY_K, kModifierShift,
       "Shortcuts need Ctrl or Alt, or a function key, so they don't take keys from tools and typed values."},
      {"Ctrl+S", GLFW_KEY_S, kModifierCtrl, "Ctrl+S is already the shortcut of File > Save."},
      {"Ctrl+Shift+Z", GLFW_KEY_Z, kModifierCtrl | kModifierShift, "Quarvel already uses Ctrl+Shift+Z."},
      {"Alt+F4", GLFW_KEY_F4, kModifierAlt, "Quarvel already uses Alt+F4."},
  };
  // Begun once for all cases: a refused chord leaves the capture running, and the next case
  // depends on that.
  Capture("window.outliner");
  for (const Case& c : cases) {
    EXPECT_TRUE(ActionsOf<SetCustomShortcutsAction>(Press(c.key, c.modifiers)).empty()) << c.name;
    EXPECT_EQ(window_.Message(), c.message) << c.name;
    EXPECT_TRUE(window_.MessageIsError()) << c.name;
    EXPECT_TRUE(window_.IsCapturing()) << c.name;
  }
  // A refusal must leave the map alone too, not merely hold back the action.
  EXPECT_TRUE(map_.empty());
}

TEST_F(KeyboardShortcutsWindowTest, FunctionKeysNeedNoModifier) {
  for (const uint32_t modifiers : {0u, kModifierShift}) {
    // The first pass stores "F5" for the same command. Clearing the map makes the second pass
    // start from nothing, so its result holds "Shift+F5" alone.
    map_.clear();
    Capture("window.outliner");
    const auto changes = ActionsOf<SetCustomShortcutsAction>(Press(GLFW_KEY_F5, modifiers));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].shortcuts, (CustomShortcuts{{"window.outliner", modifiers ? "Shift+F5" : "F5"}}));
    EXPECT_FALSE(window_.IsCapturing());
    EXPECT_TRUE(window_.Message().empty());
  }
}

TEST_F(KeyboardShortcutsWindowTest, AChordMovesToTheCommandThatTakesItLast) {
  map_ = {{"window.outliner", "Ctrl+Shift+K"}};
  Capture("window.layers");
  const auto changes = ActionsOf<SetCustomShortcutsAction>(Press(GLFW_KEY_K, kModifierCtrl | kModifierShift));
  ASSERT_EQ(changes.size(), 1u);
  // Capturing removes the former owner's entry instead of leaving two entries with one chord. The
  // notice about it is information, not an error, and the capture is complete.
  EXPECT_EQ(changes[0].shortcuts, (CustomShortcuts{{"window.layers", "Ctrl+Shift+K"}}));
  EXPECT_EQ(map_, changes[0].shortcuts);
  EXPECT_EQ(window_.Message(), "Ctrl+Shift+K no longer runs Window > Outliner.");
  EXPECT_FALSE(window_.MessageIsError());
}

TEST_F(KeyboardShortcutsWindowTest, EscapeEndsTheCaptureWithoutMessageOrChange) {
  map_ = {{"window.outliner", "Ctrl+1"}};
  Capture("window.outliner");
  // A bare K is refused, which puts up a message. Without it, the check that Escape clears the
  // message would pass with nothing to clear.
  Press(GLFW_KEY_K, 0);
  ASSERT_FALSE(window_.Message().empty());
  EXPECT_TRUE(ActionsOf<SetCustomShortcutsAction>(Press(GLFW_KEY_ESCAPE, 0)).empty());
  EXPECT_FALSE(window_.IsCapturing());
  EXPECT_TRUE(window_.Message().empty());
  EXPECT_EQ(map_, (CustomShortcuts{{"window.outliner", "Ctrl+1"}}));
}

TEST_F(KeyboardShortcutsWindowTest, ReopeningTheWindowDropsTheCapture) {
  Capture("window.outliner");
  ASSERT_TRUE(window_.IsCapturing());
  window_.Open();
  EXPECT_FALSE(window_.IsCapturing());
}

// Keys are compared as text: "window.layers" comes before "window.outliner" because l precedes o.
// The commands are bound in the opposite order, so the result shows that the key decides and not
// the place in the menus.
TEST(CustomShortcutsTest, TheSmallerKeyWinsAChordAndTheOtherStaysStored) {
  const std::vector<MenuCommand> bound = {Command("Window > Outliner", "window.outliner"),
                                          Command("Window > Layers", "window.layers")};
  const CustomShortcuts map = {{"window.outliner", "Ctrl+Alt+P"}, {"window.layers", "Ctrl+Alt+P"}};
  const auto effective = gui::detail::ResolveCustomShortcuts(bound, map);
  ASSERT_EQ(effective.size(), 1u);
  EXPECT_EQ(effective[0].command->commandId, "window.layers");
}

TEST(CustomShortcutsTest, EntriesThatCannotTakeEffectAreSkipped) {
  std::vector<MenuCommand> bound = {Command("File > Save", "file.save", "Ctrl+S"),
                                    Command("Window > Outliner", "window.outliner"), Command("Help > Plain")};
  bound.push_back(Command("Help > Ambiguous"));
  // A null action is how binding marks a command whose key is not unique.
  bound.back().action = nullptr;
  const CustomShortcuts map = {
      {"Help > Ambiguous", "Ctrl+1"},  // no action: an ambiguous command
      {"Help > Plain", "Ctrl+2"},      // effective, by path
      {"file.save", "Ctrl+3"},         // has a shortcut of its own
      {"nothing.here", "Ctrl+4"},      // names no command
      {"window.outliner", "Shift+O"},  // needs Ctrl or Alt
      {"window.zoom", "Ctrl+S"},       // built in
  };
  const auto texts = gui::detail::EffectiveCustomShortcuts(bound, map);
  // The result is keyed like the map, by id or path, and leaves skipped entries out instead of
  // giving them an empty text.
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"Help > Plain", "Ctrl+2"}}));
}

TEST(CustomShortcutsTest, PathKeysMoveToTheCommandIdUnlessTheIdHasOne) {
  const std::vector<MenuCommand> bound = {Command("Window > Outliner", "window.outliner"),
                                          Command("Window > Layers", "window.layers")};
  // The Outliner path moves to its free id. The Layers path cannot, since "window.layers" already
  // holds Ctrl+Alt+Y, and overwriting that would lose a choice; its path entry stays as it is.
  CustomShortcuts map = {
      {"Window > Outliner", "Ctrl+Alt+O"}, {"Window > Layers", "Ctrl+Alt+L"}, {"window.layers", "Ctrl+Alt+Y"}};
  EXPECT_TRUE(gui::detail::MigrateCustomShortcutKeys(bound, map));
  EXPECT_EQ(
      map, (CustomShortcuts{
               {"Window > Layers", "Ctrl+Alt+L"}, {"window.layers", "Ctrl+Alt+Y"}, {"window.outliner", "Ctrl+Alt+O"}}));
  // The return value says whether the map changed. A second run finds nothing left to move, so the
  // entry that stayed does not count as a change again.
  EXPECT_FALSE(gui::detail::MigrateCustomShortcutKeys(bound, map));
  // The path entry that stayed does not take effect.
  const auto effective = gui::detail::ResolveCustomShortcuts(bound, map);
  ASSERT_EQ(effective.size(), 2u);
  // The results come in key order, so window.layers is first, with the chord stored under its id
  // and not the Ctrl+Alt+L stored under its path.
  EXPECT_EQ(application::FormatKeyChord(effective[0].chord), "Ctrl+Alt+Y");
}

TEST(CustomShortcutsTest, BindingDisarmsRepeatedKeysAndWritesTextsIntoTheMenus) {
  std::vector<gui::MenuEntry> menus = {
      gui::MakeSubmenu("Window", true,
                       {gui::MenuEntry("Outliner", {}, true, [] {}), gui::MenuEntry("Twice", {}, true, [] {}),
                        gui::MenuEntry("Twice", {}, true, [] {})})};
  std::vector<MenuCommand> bound;
  gui::detail::BindMenuCommands(menus, {{"Window > Outliner", "Ctrl+Alt+O"}, {"Window > Twice", "Ctrl+Alt+T"}}, bound);
  // The submenu itself is not bound, just its three items. The two named "Twice" share the path
  // "Window > Twice" and have no id, so an entry for that path could mean either; both lose their
  // action and the chord is not written into the menu.
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_TRUE(bound[0].action);
  EXPECT_FALSE(bound[1].action);
  EXPECT_FALSE(bound[2].action);
  EXPECT_EQ(menus[0].children[0].shortcut, "Ctrl+Alt+O");
  EXPECT_EQ(menus[0].children[1].shortcut, "");
}

class CustomShortcutsInterfaceTest : public GuiTest {};

TEST_F(CustomShortcutsInterfaceTest, TheWindowListsTheMenusWithTheirShortcuts) {
  preferences::UserPreferences stored;
  stored.shortcuts = {{"view.environment.plain", "Ctrl+Alt+E"}, {"view.environment.sky", "Ctrl+Alt+E"}};
  gui_->ApplyPreferences(stored);
  // The clicks below use fixed screen positions, so changing this height or the window's layout
  // may call for new coordinates.
  height_ = 700;
  const application::PresentationState presentation = EditablePresentation();
  gui_->RequestCommandRun("window.keyboard_shortcuts");
  // The requested command runs during a frame, and the window needs further frames to appear and
  // take its size before it can be clicked.
  for (int frame = 0; frame < 4; ++frame) Frame(presentation);
  ASSERT_NE(ImGui::FindWindowByName("Keyboard Shortcuts"), nullptr);
  // The filter field under the window's introduction.
  Click(340, 148);
  Settle(presentation);
  for (const char c : std::string("environment")) Char(static_cast<uint32_t>(c));
  Settle(presentation);
  // The smaller key takes the chord; the other row shows it unused, greyed.
  WritePng(std::filesystem::path(GUI_TEST_OUTPUT_DIR) / "keyboard_shortcuts.png");
  Key(GLFW_KEY_E, kModifierCtrl | kModifierAlt);
  const auto environments = ActionsOf<application::SetEnvironmentAction>(Frame(presentation));
  ASSERT_EQ(environments.size(), 1u);
  // Mode 2 belongs to view.environment.plain; view.environment.sky gives mode 1, as the restart
  // test shows. The number therefore tells which of the two entries ran.
  EXPECT_EQ(environments[0].mode, 2);
  KeyUp(GLFW_KEY_E, kModifierCtrl | kModifierAlt);

  // Clearing the effective entry leaves the chord to the other one.
  Click(566, 252);
  const auto changes = ActionsOf<SetCustomShortcutsAction>(Settle(presentation));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].shortcuts, (CustomShortcuts{{"view.environment.sky", "Ctrl+Alt+E"}}));
}

TEST_F(CustomShortcutsInterfaceTest, AStoredMenuPathMovesToTheCommandIdOnceWithOneChange) {
  preferences::UserPreferences stored;
  stored.shortcuts = {{"Window > Keyboard Shortcuts...", "Ctrl+Alt+K"}};
  gui_->ApplyPreferences(stored);
  const application::PresentationState presentation = EditablePresentation();
  // The first frame moves the path to the id and reports the new map, so the host can store it.
  // The next frame must stay silent, or the host would be asked to store the same map again and
  // again.
  const auto changes = ActionsOf<SetCustomShortcutsAction>(Frame(presentation));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].shortcuts, (CustomShortcuts{{"window.keyboard_shortcuts", "Ctrl+Alt+K"}}));
  EXPECT_TRUE(ActionsOf<SetCustomShortcutsAction>(Frame(presentation)).empty());
}

TEST_F(CustomShortcutsInterfaceTest, AnAssignedShortcutRunsAfterARestart) {
  // Assigned in one run and stored by the host.
  std::vector<application::Action> appended;
  {
    // A separate window with its own command list and map does the assigning. Its scope ends
    // before the restart, so what survives is the appended action alone.
    KeyboardShortcutsWindow window;
    std::vector<MenuCommand> bound = {Command("View > Environment > Sky", "view.environment.sky")};
    CustomShortcuts map;
    window.Open();
    Frame(EditablePresentation(), [&] { window.Draw(bound, map, appended); });
    window.BeginChange("view.environment.sky");
    Frame(EditablePresentation(), [&] { window.Draw(bound, map, appended); });
    Key(GLFW_KEY_E, kModifierCtrl | kModifierAlt);
    Frame(EditablePresentation(), [&] { window.Draw(bound, map, appended); });
    KeyUp(GLFW_KEY_E, kModifierCtrl | kModifierAlt);
  }
  const auto changes = ActionsOf<SetCustomShortcutsAction>(appended);
  ASSERT_EQ(changes.size(), 1u);
  const std::filesystem::path file = std::filesystem::path(GUI_TEST_OUTPUT_DIR) / "restart-preferences.json";
  // Removes what an earlier run may have left, so the shortcut loaded below can come only from the
  // save in this test.
  std::filesystem::remove(file);
  preferences::UserPreferences stored;
  stored.shortcuts = changes[0].shortcuts;
  ASSERT_TRUE(preferences::SavePreference(file, stored, preferences::Setting::kShortcuts));

  // The next run reads the preferences into a new interface.
  gui_.reset();
  gui_.emplace();
  gui_->Initialize(1, {}, {}, false);
  gui_->ApplyPreferences(preferences::LoadPreferences(file));
  const application::PresentationState presentation = EditablePresentation();
  Frame(presentation);
  Key(GLFW_KEY_E, kModifierCtrl | kModifierAlt);
  const auto environments = ActionsOf<application::SetEnvironmentAction>(Frame(presentation));
  ASSERT_EQ(environments.size(), 1u);
  EXPECT_EQ(environments[0].mode, 1);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace gui_test
