// What the last viewport input or session action did, as the automation bridge reads it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace application {

struct InputOutcome {
  // Something the user sees changed.
  bool changed = false;
  bool model_changed = false;
  std::vector<std::string> items;
  std::optional<std::array<double, 3>> value;
  std::string message;
  friend bool operator==(const InputOutcome&, const InputOutcome&) = default;
};

}  // namespace application
