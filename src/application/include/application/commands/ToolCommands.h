// Every listed tool offered as a command of a registry, so that menus, the tool bar and agents reach tools by id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/commands/CommandRegistry.h"

namespace application {

// "tool." and the label's ASCII letters and digits in lower case, each run of other bytes between two of them as
// one "_": "Section Plane" gives "tool.section_plane", "3D Text!" gives "tool.3d_text".
std::string MakeToolCommandId(std::string_view label);

// One id per tool entry of the presentation, in its order. An id met earlier in the list gets "." and the tool's
// kind appended, so two tools labelled alike both keep a command.
std::vector<std::string> ToolCommandIds(const PresentationState& presentation);

// The search words of a built-in tool's command, comma-separated; empty for other ids.
std::string_view ToolCommandKeywords(std::string_view id);

// A command that finds its tool entry by id in each presentation it is given: it selects that tool, and shows as
// disabled, titled with its id, once the tool is gone. An id already registered keeps its command.
void AddToolCommand(CommandRegistry& registry, std::string id);

// Adds a command for every tool and every command of a running plugin that the registry lacks, at the end, and
// removes the "tool." and "plugin." commands whose tool or plugin command is gone; every other command keeps its
// place.
void SyncToolAndPluginCommands(CommandRegistry& registry, const PresentationState& presentation);

}  // namespace application
