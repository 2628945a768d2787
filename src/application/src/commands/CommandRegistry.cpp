// Registering, finding, removing, checking and running an owner's commands, kept in registration order.
#include "application/commands/CommandRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace application {

// Keeps ids unique and both functions present, which lets the other methods call describe and run
// without testing them. A rejected command leaves the registry unchanged.
std::expected<void, std::string> CommandRegistry::Register(Command command) {
  if (command.id.empty()) return std::unexpected(std::string("A command needs an id."));
  if (!command.describe || !command.run) {
    return std::unexpected(fmt::format("Command {} needs both describe and run.", command.id));
  }
  if (Find(command.id) != nullptr) {
    return std::unexpected(fmt::format("A command named {} already exists.", command.id));
  }
  commands_.push_back(std::move(command));
  return {};
}

// Drops the error, so a command that Register refuses is simply not added and an earlier one with
// the same id stays. Call Register where the outcome matters.
void CommandRegistry::Add(Command command) {
  (void)Register(std::move(command));
}

// The pointer leads into commands_, so don't keep it across adding or removing a command.
const Command* CommandRegistry::Find(std::string_view id) const {
  auto found = std::ranges::find(commands_, id, &Command::id);
  return found == commands_.end() ? nullptr : &*found;
}

// An unknown id removes nothing and is no error.
void CommandRegistry::Remove(std::string_view id) {
  std::erase_if(commands_, [id](const Command& command) { return command.id == id; });
}

std::expected<void, std::string> CommandRegistry::Check(std::string_view id,
                                                        const PresentationState& presentation) const {
  const Command* command = Find(id);
  if (command == nullptr) return std::unexpected(fmt::format("There is no command named {}.", id));
  // The state is worked out afresh from the given presentation, and the reason is added only when
  // the command supplies one.
  CommandState state = command->describe(presentation);
  if (state.enabled) return {};
  if (state.detail.empty()) return std::unexpected(fmt::format("{} can't run right now.", state.title));
  return std::unexpected(fmt::format("{} can't run right now: {}", state.title, state.detail));
}

std::expected<void, std::string> CommandRegistry::Run(std::string_view id, const PresentationState& presentation,
                                                      std::vector<Action>& actions) const {
  if (auto checked = Check(id, presentation); !checked) return checked;
  // Find can't return null here, because Check has already failed for an unknown id. A failed
  // check leaves `actions` untouched.
  Find(id)->run(presentation, actions);
  return {};
}

}  // namespace application
