// The commands of one owner by id, in registration order, which is the order of every listing.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/Command.h"

namespace application {

class CommandRegistry {
 public:
  // Refuses an empty id, a missing function and an id already registered; otherwise appends the command.
  std::expected<void, std::string> Register(Command command);
  // Register, dropping a refusal: adding a command twice keeps the first.
  void Add(Command command);

  // Ids compare byte for byte. Null when absent.
  const Command* Find(std::string_view id) const;
  // The other commands keep their order; an absent id changes nothing.
  void Remove(std::string_view id);

  // Success when the command exists and its state says it can run; otherwise why not.
  std::expected<void, std::string> Check(std::string_view id, const PresentationState& presentation) const;
  // Check, then let the command append its actions. Nothing is appended when the check fails.
  std::expected<void, std::string> Run(std::string_view id, const PresentationState& presentation,
                                       std::vector<Action>& actions) const;

  std::span<const Command> Commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

}  // namespace application
