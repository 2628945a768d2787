/*
 * Builds the main menus from a presentation state, a set of options and a command registry, and
 * compares the resulting entries with the expected ones. No window is drawn: the tests search the
 * entry tree by label, call an entry's action directly or run a command by its id. What these do
 * shows up in two lists, one of queued actions and one of menu requests. State that the commands
 * reach through pointers can be changed between two calls and is seen by the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "application/commands/FileCommands.h"
#include "application/commands/ToolCommands.h"
#include "application/presentation/PresentationState.h"
#include "detail/InterfaceCommands.h"
#include "detail/MainMenu.h"

namespace gui::detail {
namespace {

using application::PresentationState;

// Holds the registry together with the state its commands work on. The lists of actions and
// requests are not cleared within a test, so expected counts add up over its steps.
class MainMenuTest : public ::testing::Test {
 protected:
  // The commands get pointers to the fixture's fields, not copies, so a test can set environment_,
  // theme_mode_ or options_ after registration. The request callback just records what was asked
  // for and ignores the action list it is handed.
  MainMenuTest() {
    application::RegisterFileCommands(registry_);
    RegisterInterfaceCommands(registry_,
                              {.request = [this](MenuRequest request, const PresentationState&,
                                                 std::vector<application::Action>&) { requests_.push_back(request); },
                               .environment = &environment_,
                               .theme_mode = &theme_mode_,
                               .options = &options_});
  }

  // The options given here shape this one build of the menus. They are separate from options_,
  // which the commands read when they describe themselves, so a test on a command's enabled state
  // changes options_ instead.
  std::vector<MenuEntry> Menus(const PresentationState& presentation, GuiOptions options = {}) {
    return BuildMainMenus(presentation, {.options = options, .registry = &registry_}, actions_);
  }

  application::CommandRegistry registry_;
  GuiOptions options_;
  std::vector<MenuRequest> requests_;
  EnvironmentSettings environment_;
  theme::ThemeMode theme_mode_ = theme::ThemeMode::kDark;
  std::vector<application::Action> actions_;
};

// Returns a reference into the given vector, valid while that vector lives. Menus kept over
// several statements therefore sit in a local variable, while a temporary will do within one
// expression. The first match wins, so entries with equal labels have to be reached by index.
const MenuEntry& Child(const std::vector<MenuEntry>& entries, const std::string& label) {
  for (const MenuEntry& entry : entries) {
    if (entry.label == label) return entry;
  }
  ADD_FAILURE() << "no entry " << label;
  // Static, so the reference outlives the call and the test can go on to report its other
  // failures.
  static const MenuEntry kNone;
  return kNone;
}

// Labels, with "-" for separators.
std::vector<std::string> Labels(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> labels;
  for (const MenuEntry& entry : entries) {
    labels.push_back(entry.kind == MenuEntry::Kind::kSeparator ? "-" : entry.label);
  }
  return labels;
}

// Extensions is the menu left out here, as this presentation has no scripting. The comparison also
// fixes the order of the others.
TEST_F(MainMenuTest, MenusWithoutItemsAreLeftOut) {
  EXPECT_EQ(Labels(Menus(gui_test::EditablePresentation())),
            (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
}

TEST_F(MainMenuTest, FileMenuFollowsTheOptions) {
  const PresentationState presentation = gui_test::EditablePresentation();
  EXPECT_EQ(Labels(Child(Menus(presentation), "File").children),
            (std::vector<std::string>{"New", "Open...", "Import...", "Save", "Save As...", "-", "Save to Image...",
                                      "Export Animation...", "Export glTF...", "Exit"}));
  // Every option off still shows the File menu, with only a separator that is not drawn.
  EXPECT_EQ(Labels(Child(Menus(presentation, {false, false, false, true}), "File").children),
            (std::vector<std::string>{"-"}));
}

TEST_F(MainMenuTest, PreferenceTogglesShowWithAValueAndInvertAtOnce) {
  const PresentationState presentation = gui_test::EditablePresentation();
  // An empty optional means the preference has no value to show, and its toggle is left out of the
  // menu. The context holds pointers to both, so choosing an entry writes back to these locals.
  std::optional<bool> recovery_files;
  std::optional<bool> usage_statistics;
  MainMenuContext context{
      .registry = &registry_, .recovery_files = &recovery_files, .usage_statistics = &usage_statistics};
  context.update_entries.emplace_back("Check for Updates...", "", true, [] {});
  // Builds the menus anew on each call, because an entry's checked state is set when it is built.
  const auto menus = [&] { return BuildMainMenus(presentation, context, actions_); };
  EXPECT_EQ(Labels(Child(menus(), "Help").children),
            (std::vector<std::string>{"Search Commands...", "-", "Welcome Screen", "Check for Updates...",
                                      "About Quarvel..."}));
  EXPECT_EQ(Labels(Child(menus(), "File").children),
            (std::vector<std::string>{"New", "Open...", "Import...", "Save", "Save As...", "-", "Save to Image...",
                                      "Export Animation...", "Export glTF...", "Exit"}));

  // Setting a value makes the toggle appear, whether that value is false or true.
  recovery_files = false;
  usage_statistics = true;
  EXPECT_EQ(Labels(Child(menus(), "Help").children),
            (std::vector<std::string>{"Search Commands...", "-", "Welcome Screen", "Send Anonymous Usage Statistics",
                                      "Check for Updates...", "About Quarvel..."}));
  // Chosen in two frames: the value flips at once, and each choice sends what it now holds.
  Child(Child(menus(), "File").children, "Save Recovery Files").action();
  EXPECT_EQ(Child(Child(menus(), "File").children, "Save Recovery Files").checked, true);
  Child(Child(menus(), "File").children, "Save Recovery Files").action();
  Child(Child(menus(), "Help").children, "Send Anonymous Usage Statistics").action();
  // Recovery files went from false to true and back, so the first two actions carry true and
  // false. Usage statistics went from true to false, which the third carries.
  ASSERT_EQ(actions_.size(), 3u);
  EXPECT_TRUE(std::get<application::SetRecoveryFilesAction>(actions_[0]).enabled);
  EXPECT_FALSE(std::get<application::SetRecoveryFilesAction>(actions_[1]).enabled);
  EXPECT_FALSE(std::get<application::SetUsageStatisticsAction>(actions_[2]).on);
  // Without the document file commands there is no recovery item.
  context.options.document_file_commands = false;
  // Export glTF goes with the document file commands, while image and animation export stay.
  EXPECT_EQ(Labels(Child(menus(), "File").children),
            (std::vector<std::string>{"-", "Save to Image...", "Export Animation...", "Exit"}));
}

TEST_F(MainMenuTest, EnabledStatesAndShortcutsComeFromTheCommands) {
  PresentationState presentation = gui_test::EditablePresentation();
  presentation.can_undo = true;
  presentation.can_redo = false;
  // Undo is expected to stay enabled even so, since can_undo is set; the submenus further down are
  // not.
  presentation.editable = false;
  const std::vector<MenuEntry> menus = Menus(presentation);
  const MenuEntry& edit = Child(menus, "Edit");
  EXPECT_TRUE(Child(edit.children, "Undo").enabled);
  EXPECT_EQ(Child(edit.children, "Undo").shortcut, "Ctrl+Z");
  EXPECT_FALSE(Child(edit.children, "Redo").enabled);
  EXPECT_EQ(Child(edit.children, "Redo").shortcut, "Ctrl+Y");
  // The entry carries the id of the command behind it.
  EXPECT_EQ(Child(edit.children, "Redo").commandId, "edit.redo");
  // Submenus that need an editable document show disabled with their children built.
  const MenuEntry& unhide = Child(edit.children, "Unhide");
  EXPECT_FALSE(unhide.enabled);
  EXPECT_EQ(unhide.children.size(), 3u);
  EXPECT_FALSE(Child(Child(menus, "View").children, "Scenes").enabled);
}

TEST_F(MainMenuTest, ViewMenuChecksTheEnvironmentShadingAndTheme) {
  // Mode 1 stands for Sky and shading 1 for PBR, as the checks below show. Both are set before the
  // menus are built.
  environment_.mode = 1;
  environment_.shading = 1;
  theme_mode_ = theme::ThemeMode::kSystem;
  const std::vector<MenuEntry> menus = Menus(gui_test::EditablePresentation());
  const MenuEntry& view = Child(menus, "View");
  EXPECT_EQ(Labels(Child(view.children, "Environment").children),
            (std::vector<std::string>{"Studio", "Sky", "Plain", "-", "Backdrop Color..."}));
  EXPECT_EQ(Child(Child(view.children, "Environment").children, "Sky").checked, true);
  // Without this check, a menu that marked every entry would pass as well.
  EXPECT_EQ(Child(Child(view.children, "Environment").children, "Studio").checked, false);
  const MenuEntry& pbr = Child(Child(view.children, "Shading").children, "PBR");
  EXPECT_EQ(pbr.checked, true);
  EXPECT_FALSE(pbr.tooltip.empty());
  EXPECT_EQ(Child(Child(view.children, "Theme").children, "Match System").checked, true);
}

TEST_F(MainMenuTest, ScenesListEachSceneAndPlayOrStop) {
  PresentationState presentation = gui_test::EditablePresentation();
  // ImGui hides a label's text from ## on, so such a name must be broken up to be shown whole. The
  // two scenes called Front show that equal names each keep their own entry.
  presentation.scene_names = {"Front", "Side##2", "Front"};
  presentation.current_scene = 2;
  std::vector<MenuEntry> scenes = Child(Child(Menus(presentation), "View").children, "Scenes").children;
  EXPECT_EQ(Labels(scenes), (std::vector<std::string>{"Front", "Side# #2", "Front", "-", "Add Scene", "Play Scenes"}));
  EXPECT_EQ(scenes[0].checked, false);
  // The mark goes by index: scene 2 is checked, and scene 0 with the same name is not.
  EXPECT_EQ(scenes[2].checked, true);
  scenes[1].action();
  ASSERT_EQ(actions_.size(), 1u);
  // Side is the second entry, which is scene 1 counted from zero.
  EXPECT_EQ(std::get<application::ShowSceneAction>(actions_[0]).scene, 1u);

  presentation.scenes_playing = true;
  scenes = Child(Child(Menus(presentation), "View").children, "Scenes").children;
  // While scenes play, the last entry is the command that stops them.
  EXPECT_EQ(scenes.back().commandId, "view.scenes.stop");
}

TEST_F(MainMenuTest, EnvironmentCommandsRestateAndShadingOnlyChanges) {
  const PresentationState presentation = gui_test::EditablePresentation();
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(registry_.Run("view.environment.sky", presentation, actions_));
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(registry_.Run("view.shading.pbr", presentation, actions_));
  const auto environment = gui_test::ActionsOf<application::SetEnvironmentAction>(actions_);
  // Running sky twice sends two actions. The first pbr run changes the shading and sends a third;
  // the second finds it already set and sends none. Entry 1 is thus the repeated sky and entry 2
  // the shading change.
  ASSERT_EQ(environment.size(), 3u);
  EXPECT_EQ(environment[1].mode, 1);
  EXPECT_EQ(environment[2].shading, 1);

  ASSERT_TRUE(registry_.Run("view.theme.light", presentation, actions_));
  EXPECT_EQ(theme_mode_, theme::ThemeMode::kLight);
  // The theme command does both: it writes the mode through the pointer and queues one action.
  EXPECT_EQ(gui_test::ActionsOf<application::SetInterfaceThemeAction>(actions_).size(), 1u);
}

TEST_F(MainMenuTest, InterfaceCommandsFollowTheDocumentAndTheScenes) {
  PresentationState presentation = gui_test::EditablePresentation();
  presentation.scene_names = {"Only"};
  presentation.can_divide = true;
  // Asks the command afresh each time, so changes to the presentation or to options_ between two
  // checks count. Find returns null for an unknown id, so this takes registered ids only.
  const auto enabled = [&](const char* id) { return registry_.Find(id)->describe(presentation).enabled; };
  EXPECT_TRUE(enabled("file.save_image"));
  // One scene is not enough for an animation; adding a second one below enables the command.
  EXPECT_FALSE(enabled("file.export_animation"));
  EXPECT_TRUE(enabled("edit.divide"));
  // Without a feedback sender there is nothing to report to.
  EXPECT_EQ(registry_.Find("help.feedback"), nullptr);
  presentation.scene_names.push_back("Second");
  EXPECT_TRUE(enabled("file.export_animation"));
  options_.image_and_animation_export = false;
  EXPECT_FALSE(enabled("file.save_image"));
  // Turned on again so that the next failures to enable come from the presentation alone.
  options_.image_and_animation_export = true;
  presentation.export_enabled = presentation.can_divide = false;
  EXPECT_FALSE(enabled("file.save_image"));
  EXPECT_FALSE(enabled("file.export_animation"));
  EXPECT_FALSE(enabled("edit.divide"));
}

TEST_F(MainMenuTest, RunScriptShowsWithScriptingAndOpensTheConsole) {
  PresentationState presentation = gui_test::EditablePresentation();
  const auto file_labels = [&] { return Labels(Child(Menus(presentation), "File").children); };
  EXPECT_EQ(std::ranges::count(file_labels(), "Run Script..."), 0);
  presentation.scripting_available = true;
  const std::vector<std::string> labels = file_labels();
  // The second entry from the end, which puts it just above Exit.
  EXPECT_EQ(*(labels.end() - 2), "Run Script...");
  EXPECT_TRUE(registry_.Find("file.run_script")->describe(presentation).enabled);
  ASSERT_TRUE(registry_.Run("file.run_script", presentation, actions_));
  EXPECT_EQ(gui_test::ActionsOf<application::RequestRunScriptAction>(actions_).size(), 1u);
  // One run has two effects: an action in the queue and a request to show the console.
  EXPECT_EQ(requests_, (std::vector<MenuRequest>{MenuRequest::kShowScriptConsole}));

  // Scripting is still available here, so this flag alone disables the command.
  presentation.export_enabled = false;
  EXPECT_FALSE(registry_.Find("file.run_script")->describe(presentation).enabled);
}

TEST_F(MainMenuTest, TheExtensionsMenuHasASubmenuPerSwitchedOnPlugin) {
  PresentationState presentation = gui_test::EditablePresentation();
  presentation.has_selection = true;
  const auto command = [](std::string id, std::string title) {
    return extensions::PluginCommandPresentation{.id = std::move(id), .title = std::move(title)};
  };
  // One plugin for each case: working with two commands, failed to load, switched off, and loaded
  // without commands.
  presentation.plugins = {
      {.id = "levels", .name = "Levels", .commands = {command("add", "Add Level"), command("list", "List")}},
      {.id = "broken", .name = "Broken", .error = "SyntaxError: oops"},
      {.id = "off", .name = "Off", .enabled = false, .commands = {command("x", "X")}},
      {.id = "quiet", .name = "Quiet"}};
  EXPECT_EQ(std::ranges::count(Labels(Menus(presentation)), "Extensions"), 0) << "plugins need scripting";

  presentation.scripting_available = true;
  // The registry is brought in line with the presentation before the menus are built from both.
  application::SyncToolAndPluginCommands(registry_, presentation);
  registry_.Add(MakeMenuEntryCommand(
      "extensions.manage", "Extensions", [] { return MenuEntry("Manage Extensions...", "", true, [] {}); },
      "plugins,install"));
  const std::vector<MenuEntry> menus = Menus(presentation);
  // Extensions takes its place between Window and Help, although its commands were added last.
  EXPECT_EQ(Labels(menus), (std::vector<std::string>{"File", "Edit", "View", "Window", "Extensions", "Help"}));
  const MenuEntry& extensions = Child(menus, "Extensions");
  // The manager's entry comes last, after a separator.
  EXPECT_EQ(Labels(extensions.children),
            (std::vector<std::string>{"Levels", "Broken (did not load)", "Quiet", "-", "Manage Extensions..."}));
  EXPECT_EQ(Labels(extensions.children[0].children), (std::vector<std::string>{"Add Level", "List"}));
  // A plugin that failed to load keeps a disabled entry with its error as the tooltip, while the
  // switched-off one is not listed at all.
  EXPECT_FALSE(extensions.children[1].enabled);
  EXPECT_EQ(extensions.children[1].tooltip, "SyntaxError: oops");
  // A plugin without commands still gets one child, a disabled placeholder. The size is asserted
  // first because the next lines read that child.
  ASSERT_EQ(extensions.children[2].children.size(), 1u);
  EXPECT_EQ(extensions.children[2].children[0].label, "No commands");
  EXPECT_FALSE(extensions.children[2].children[0].enabled);

  // Levels, then List. The action names the plugin and the command separately, each by the id
  // given in the presentation.
  extensions.children[0].children[1].action();
  const auto runs = gui_test::ActionsOf<application::RunPluginCommandAction>(actions_);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].plugin_id, "levels");
  EXPECT_EQ(runs[0].command_id, "list");
}

TEST_F(MainMenuTest, RequestCommandsAskTheFrameAndSearchHasShiftS) {
  const PresentationState presentation = gui_test::EditablePresentation();
  // The search command is run twice to show that equal requests are not merged.
  for (const char* id : {"help.search_commands", "help.search_commands", "window.keyboard_shortcuts", "help.about"}) {
    ASSERT_TRUE(registry_.Run(id, presentation, actions_)) << id;
  }
  EXPECT_EQ(requests_, (std::vector<MenuRequest>{MenuRequest::kCommandPalette, MenuRequest::kCommandPalette,
                                                 MenuRequest::kKeyboardShortcuts, MenuRequest::kAbout}));
  // Requests travel through the callback and leave the action queue empty.
  EXPECT_TRUE(actions_.empty());
  EXPECT_EQ(Child(Child(Menus(presentation), "Help").children, "Search Commands...").shortcut, "Shift+S");
}

TEST_F(MainMenuTest, AWindowCommandReadsTheWindowsEntryEachTime) {
  bool open = false;
  // The command is made from a function that builds the entry, not from a finished entry, so it
  // picks up the current value of open at each call. That local is captured by reference, so the
  // command may be run only while this test is running.
  registry_.Add(MakeMenuEntryCommand(
      "window.sample", "Window",
      [&open] { return MakeCheckedMenuEntry("\uE001  Sample###Sample", open, true, [&open] { open = !open; }); },
      "example"));
  const PresentationState presentation = gui_test::EditablePresentation();
  const application::Command& command = *registry_.Find("window.sample");
  EXPECT_EQ(command.describe(presentation).checked, false);
  ASSERT_TRUE(registry_.Run("window.sample", presentation, actions_));
  EXPECT_TRUE(open);
  EXPECT_EQ(command.describe(presentation).checked, true);
  EXPECT_TRUE(actions_.empty());
  // The label holds an icon glyph, two spaces and an ImGui id after ###. None of them may reach
  // the path, which keeps just the word Sample.
  EXPECT_EQ(MenuPath("Window", command.describe(presentation).title), "Window > Sample");
}

}  // namespace
}  // namespace gui::detail
