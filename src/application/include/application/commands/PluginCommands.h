// Every command of a running plugin offered as a command of a registry, so that menus, the context menu and agents
// reach plugin commands by id like any other command.
#pragma once

#include <string>
#include <string_view>

#include "application/commands/CommandRegistry.h"

namespace application {

// "plugin.", the plugin id, then "/" when the plugin id holds a "." (else "."), then the command id: plugin levels,
// command add gives "plugin.levels.add"; plugin my.levels gives "plugin.my.levels/add".
std::string PluginCommandId(std::string_view plugin_id, std::string_view command_id);

// "Extensions > " and the plugin's name.
std::string PluginCommandCategory(std::string_view plugin_name);

// A command that finds its plugin command by id among the running plugins of each presentation it is given and
// runs it; once the command is gone it shows as disabled, titled with its id, and runs nothing.
void AddPluginCommand(CommandRegistry& registry, std::string id, std::string category);

}  // namespace application
