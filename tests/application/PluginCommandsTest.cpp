/*
 * Checks how plugins become entries in the command registry. SyncToolAndPluginCommands reads the
 * plugin list of a presentation state and adds, drops or renames commands to match it, leaving
 * other commands alone. Afterwards a registered command looks its plugin up again in whatever
 * state it is given, both when it describes itself and when it runs, so changes in availability
 * need no new sync. Running one appends an action that carries the plugin's and the command's own
 * ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "application/commands/PluginCommands.h"
#include "application/commands/ToolCommands.h"
#include "application/presentation/PresentationState.h"

namespace application {
namespace {

// Leaves the enabled flag and the error at their defaults, which count as a running plugin; tests
// change them afterwards.
extensions::PluginPresentation Plugin(std::string id, std::string name,
                                      std::vector<extensions::PluginCommandPresentation> commands) {
  return {.id = std::move(id), .name = std::move(name), .commands = std::move(commands)};
}

extensions::PluginCommandPresentation Row(std::string id, std::string title, bool selection_only = false) {
  // Has to be put together before the id is moved from in the return statement.
  std::string tip = "Tip of " + id;
  return {.id = std::move(id), .title = std::move(title), .tip = std::move(tip), .selection_only = selection_only};
}

// Keeps the registry's order, so the comparisons check positions as well as presence.
std::vector<std::string> Ids(const CommandRegistry& registry) {
  std::vector<std::string> ids;
  for (const Command& command : registry.Commands()) ids.push_back(command.id);
  return ids;
}

TEST(PluginCommandIdTest, ASlashSeparatesWhenThePluginIdHoldsADot) {
  struct Case {
    std::string plugin;
    std::string command;
    std::string id;
  };
  // With a dot as separator, plugin "my.levels" with command "add" would read the same as plugin
  // "my" with command "levels.add"; the slash keeps them apart. A hyphen causes no such confusion.
  const std::vector<Case> cases{
      {"levels", "add", "plugin.levels.add"},
      {"my.levels", "add", "plugin.my.levels/add"},
      {"face-area", "total-area", "plugin.face-area.total-area"},
  };
  for (const Case& each : cases) EXPECT_EQ(PluginCommandId(each.plugin, each.command), each.id);
}

TEST(SyncPluginCommandsTest, RunningPluginsGetCommandsThatFollowTheirChanges) {
  CommandRegistry registry;
  // A command of another kind never moves or goes.
  registry.Add({.id = "edit.plain",
                .category = "Edit",
                .describe = [](const PresentationState&) { return CommandState{.title = "Plain"}; },
                .run = [](const PresentationState&, std::vector<Action>&) {}});
  PresentationState presentation;
  presentation.plugins = {Plugin("levels", "Levels", {Row("add", "Add Level"), Row("drop", "Drop Level")}),
                          Plugin("broken", "Broken", {Row("x", "X")}), Plugin("off", "Off", {Row("y", "Y")})};
  // A plugin with an error and one that is disabled both still list a command, yet neither may
  // reach the registry.
  presentation.plugins[1].error = "did not start";
  presentation.plugins[2].enabled = false;
  SyncToolAndPluginCommands(registry, presentation);
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"edit.plain", "plugin.levels.add", "plugin.levels.drop"}));
  EXPECT_EQ(registry.Find("plugin.levels.add")->category, "Extensions > Levels");

  // A dropped command goes; a renamed plugin's commands move to the end under the new name.
  presentation.plugins = {Plugin("face-area", "Face Area", {Row("total", "Total")}),
                          Plugin("levels", "Storeys", {Row("add", "Add Level")})};
  SyncToolAndPluginCommands(registry, presentation);
  // "Add Level" keeps its id although the plugin's name changed, because ids are built from the
  // plugin id. Only the category follows the name.
  EXPECT_EQ(Ids(registry), (std::vector<std::string>{"edit.plain", "plugin.face-area.total", "plugin.levels.add"}));
  EXPECT_EQ(registry.Find("plugin.levels.add")->category, "Extensions > Storeys");

  presentation.plugins.clear();
  SyncToolAndPluginCommands(registry, presentation);
  EXPECT_EQ(Ids(registry), std::vector<std::string>{"edit.plain"});
}

TEST(SyncPluginCommandsTest, APluginCommandIsEnabledByTheDocumentAndItsSelectionRule) {
  CommandRegistry registry;
  PresentationState presentation;
  presentation.plugins = {Plugin("face-area", "Face Area", {Row("total", "Total Face Area", true)})};
  presentation.plugins[0].commands[0].checked = true;
  SyncToolAndPluginCommands(registry, presentation);
  // The pointer is used to the end of the test, which works because the registry is not synced
  // again after this.
  const Command* command = registry.Find("plugin.face-area.total");
  ASSERT_NE(command, nullptr);

  struct Case {
    bool editable;
    bool has_selection;
    bool row_enabled;
    bool enabled;
  };
  // The row was made with selection_only set, so all three conditions must hold at once; each of
  // the last three cases switches off one of them.
  const std::vector<Case> cases{
      {true, true, true, true},
      {true, false, true, false},
      {false, true, true, false},
      {true, true, false, false},
  };
  for (const Case& each : cases) {
    // Only the state is edited, without another sync: describe takes its answers from the state
    // passed to it.
    presentation.editable = each.editable;
    presentation.has_selection = each.has_selection;
    presentation.plugins[0].commands[0].enabled = each.row_enabled;
    const CommandState state = command->describe(presentation);
    EXPECT_EQ(state.enabled, each.enabled) << each.editable << each.has_selection << each.row_enabled;
    EXPECT_EQ(state.title, "Total Face Area");
    EXPECT_EQ(state.detail, "Tip of total");
    EXPECT_EQ(state.checked, std::optional<bool>(true));
  }

  // The run carries the plugin's own ids; once the plugin is gone the command is a disabled no-op.
  std::vector<Action> actions;
  command->run(presentation, actions);
  ASSERT_EQ(actions.size(), 1u);
  const auto* run = std::get_if<RunPluginCommandAction>(&actions[0]);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->plugin_id, "face-area");
  EXPECT_EQ(run->command_id, "total");

  // An error counts as the plugin being gone even though it is still listed. The title then falls
  // back to the command's id.
  presentation.plugins[0].error = "stopped";
  EXPECT_FALSE(command->describe(presentation).enabled);
  EXPECT_EQ(command->describe(presentation).title, "plugin.face-area.total");
  command->run(presentation, actions);
  // Still the one action from the first run, since the second appended nothing.
  EXPECT_EQ(actions.size(), 1u);
}

}  // namespace
}  // namespace application
