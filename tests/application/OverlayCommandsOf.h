// Reading recorded overlays back in tests.
#pragma once

#include <variant>
#include <vector>

#include "drawing/OverlayCommand.h"

namespace application::test {

// The commands of one alternative, in recorded order.
template <typename Command>
std::vector<Command> CommandsOf(const drawing::OverlayCommands& commands) {
  std::vector<Command> found;
  for (const drawing::OverlayCommand& command : commands) {
    if (const auto* typed = std::get_if<Command>(&command)) found.push_back(*typed);
  }
  return found;
}

}  // namespace application::test
