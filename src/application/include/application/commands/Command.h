// A command that a user or an agent invokes by id, and how it looks in one frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/DefaultShortcuts.h"

namespace application {

struct PresentationState;

struct CommandState {
  std::string title;
  bool enabled = false;
  // Why the command cannot run, or, for some commands, a description of what it does.
  std::string detail;
  // Present only for commands that can be shown checked.
  std::optional<bool> checked;
  // A shortcut text the command supplies itself; the default shortcut is shown from the table instead.
  std::string shortcut;
};

using DescribeCommand = std::function<CommandState(const PresentationState&)>;
// Only appends actions; the frame applies them later, in order.
using RunCommand = std::function<void(const PresentationState&, std::vector<Action>&)>;

struct Command {
  // Dotted and lower case, such as "view.standard.top".
  std::string id;
  // The menu path, levels separated by " > ", such as "Edit > Unhide".
  std::string category;
  // Extra search words, comma-separated without spaces.
  std::string keywords;
  std::optional<ShortcutCommand> default_shortcut;
  DescribeCommand describe;
  RunCommand run;
};

}  // namespace application
