// Offering every command of a running plugin in a registry under a command id of its own.
#include "application/commands/PluginCommands.h"

#include <utility>

#include "application/presentation/PresentationState.h"

namespace application {
namespace {

// Puts plugin commands into a registry under ids built from the plugin's id and the command's own.
// A registered command keeps just that id: each time it is described or run, it searches the
// presentation it is given, so it follows changes in the plugin without being registered again. A
// lookup result points into that presentation and must not outlive it.
struct FoundCommand {
  const extensions::PluginPresentation* plugin = nullptr;
  const extensions::PluginCommandPresentation* command = nullptr;
};

FoundCommand FindPluginCommand(const PresentationState& presentation, std::string_view id) {
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    // Commands of a disabled or failed plugin count as not found, so an entry that is still
    // registered does nothing when run.
    if (!plugin.enabled || !plugin.error.empty()) continue;
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      if (PluginCommandId(plugin.id, command.id) == id) return {&plugin, &command};
    }
  }
  return {};
}

}  // namespace

std::string PluginCommandId(std::string_view plugin_id, std::string_view command_id) {
  std::string id = "plugin.";
  id += plugin_id;
  // The slash keeps ids apart when the plugin id has a dot: plugin "a" with command "b.c" gives
  // "plugin.a.b.c", while plugin "a.b" with command "c" gives "plugin.a.b/c". With a dot in both
  // cases the two would collide.
  id += plugin_id.find('.') == std::string_view::npos ? "." : "/";
  id += command_id;
  return id;
}

std::string PluginCommandCategory(std::string_view plugin_name) {
  return "Extensions > " + std::string(plugin_name);
}

void AddPluginCommand(CommandRegistry& registry, std::string id, std::string category) {
  // Both lambdas copy the id, so they must be created before it is moved into the Command below.
  DescribeCommand describe = [id](const PresentationState& presentation) {
    const FoundCommand found = FindPluginCommand(presentation, id);
    if (found.command == nullptr) return CommandState{.title = id};
    const extensions::PluginCommandPresentation& command = *found.command;
    return CommandState{
        .title = command.title,
        .enabled = presentation.editable && command.enabled && (!command.selection_only || presentation.has_selection),
        .detail = command.tip,
        .checked = command.checked,
        .shortcut = command.shortcut};
  };
  RunCommand run = [id](const PresentationState& presentation, std::vector<Action>& actions) {
    const FoundCommand found = FindPluginCommand(presentation, id);
    if (found.command == nullptr) return;
    actions.push_back(RunPluginCommandAction{.plugin_id = found.plugin->id, .command_id = found.command->id});
  };
  registry.Add(Command{
      .id = std::move(id), .category = std::move(category), .describe = std::move(describe), .run = std::move(run)});
}

}  // namespace application
