// The plain-text listing of a registry's commands, whole or filtered by a query.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "application/commands/CommandRegistry.h"

namespace application {

// Command id to the stored text of the chord the user assigned to it.
using CustomShortcuts = std::map<std::string, std::string>;

// One line per command whose id, current title or menu path contains the query, ignoring ASCII case, in registry
// order: "id: Title (Menu, Shortcut)", the title as plain text (application/CommandLabel.h), then " [on]" or " [off]"
// for a checkable command and " - can't run now" with the reason for one that cannot run. An empty query lists every
// command; when nothing matches, a message naming the query as given.
std::string SearchCommands(const CommandRegistry& registry, const PresentationState& presentation,
                           std::string_view query, const CustomShortcuts& custom_shortcuts);

}  // namespace application
