// Queueing run functions, presentation-based describe functions and the registration of queued and checked commands.
#include "detail/CommandBuilders.h"

#include <utility>

namespace application::detail {

// The stored action is copied on each run, not moved, so the command can run again. The
// presentation is ignored here because CommandRegistry::Run has already checked that the command
// is enabled.
RunCommand Queue(Action action) {
  return [action = std::move(action)](const PresentationState&, std::vector<Action>& actions) {
    actions.push_back(action);
  };
}

// The title is fixed, but the test runs on every call, so the state follows the presentation
// passed in. Register sees only the wrapping function, so the caller must supply a test that can
// be called.
DescribeCommand Describe(std::string title, PresentationTest enabled) {
  return [title = std::move(title), enabled = std::move(enabled)](const PresentationState& presentation) {
    return CommandState{.title = title, .enabled = enabled(presentation)};
  };
}

void AddQueued(CommandRegistry& registry, QueuedCommand command) {
  registry.Add(Command{.id = std::move(command.id),
                       .category = std::move(command.category),
                       .keywords = std::move(command.keywords),
                       .default_shortcut = command.default_shortcut,
                       .describe = Describe(std::move(command.title), std::move(command.enabled)),
                       .run = Queue(std::move(command.action))});
}

// `checked` always gets a value here, so these commands list as on or off, unlike queued ones. The
// run function is the caller's own and need not queue a fixed action.
void AddCheck(CommandRegistry& registry, CheckCommand command) {
  DescribeCommand describe = [title = std::move(command.title), detail = std::move(command.detail),
                              enabled = std::move(command.enabled),
                              checked = std::move(command.checked)](const PresentationState& presentation) {
    return CommandState{
        .title = title, .enabled = enabled(presentation), .detail = detail, .checked = checked(presentation)};
  };
  registry.Add(Command{.id = std::move(command.id),
                       .category = std::move(command.category),
                       .describe = std::move(describe),
                       .run = std::move(command.run)});
}

}  // namespace application::detail
