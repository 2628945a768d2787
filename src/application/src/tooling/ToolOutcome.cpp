// Describing what a tool's event did for the automation bridge.
#include "application/tooling/ToolOutcome.h"

#include <string>

namespace application {

InputOutcome MakeInputOutcome(const tools::ToolEffect& effect) {
  InputOutcome outcome;
  outcome.changed = effect.consumed;
  outcome.model_changed = effect.changes.has_value();
  if (effect.inference) {
    for (int32_t type : effect.inference->types) outcome.items.push_back(std::to_string(type));
    const auto& at = effect.inference->position;
    outcome.value = std::array<double, 3>{at.x, at.y, at.z};
  }
  return outcome;
}

}  // namespace application
