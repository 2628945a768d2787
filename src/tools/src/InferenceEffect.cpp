// The consumed effect of a tool event with the report of what its point snapped to.
#include "tools/InferenceEffect.h"

namespace tools {

ToolResult ConsumedWithInference(const viewport::InputPoint& point) {
  if (!point.IsValid()) return Consumed();
  return ToolEffect(true, std::nullopt, InferenceReport{point.InferenceTypes(), point.Position()});
}

}  // namespace tools
