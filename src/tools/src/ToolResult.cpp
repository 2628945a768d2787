// Building consumed and unconsumed tool effects.
#include "tools/ToolResult.h"

#include <utility>

namespace tools {

// Packs a handler's outcome into one value, with a consumed flag, committed changes and inference,
// and wraps the two plain cases for callers.
ToolEffect::ToolEffect(bool consumed_event, std::optional<model::ModelChangeSet> committed,
                       std::optional<InferenceReport> snapped)
    : consumed(consumed_event), changes(std::move(committed)), inference(std::move(snapped)) {}

ToolResult Consumed() {
  return ToolEffect(true);
}
ToolResult Unconsumed() {
  return ToolEffect();
}

}  // namespace tools
