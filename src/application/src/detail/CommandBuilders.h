// The pieces the built-in commands are made of: a run function that queues one fixed action, describe functions from
// a title and predicates on the presentation, and the registration of the two common shapes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "application/commands/CommandRegistry.h"

namespace application::detail {

// Also takes a pointer to a bool member of the presentation.
using PresentationTest = std::function<bool(const PresentationState&)>;

// Appends a copy of `action` each time it runs, whatever the presentation.
RunCommand Queue(Action action);

// The state has the title and `enabled` from the test; no detail, no checked state, no shortcut text.
DescribeCommand Describe(std::string title, PresentationTest enabled);

struct QueuedCommand {
  std::string id;
  std::string title;
  std::string category;
  std::string keywords;
  std::optional<ShortcutCommand> default_shortcut;
  PresentationTest enabled;
  Action action;
};

// A Describe command whose run queues the fixed action.
void AddQueued(CommandRegistry& registry, QueuedCommand command);

struct CheckCommand {
  std::string id;
  std::string title;
  std::string category;
  std::string detail;
  PresentationTest enabled;
  PresentationTest checked;
  RunCommand run;
};

// A command shown with a check mark, no keywords and no default shortcut.
void AddCheck(CommandRegistry& registry, CheckCommand command);

// The built-in edit and view commands, which the file commands' registration adds after its own.
void RegisterEditCommands(CommandRegistry& registry);
void RegisterViewCommands(CommandRegistry& registry);

}  // namespace application::detail
