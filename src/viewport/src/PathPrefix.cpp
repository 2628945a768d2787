// Comparing instance paths by their steps.
#include "detail/PathPrefix.h"

#include <algorithm>

namespace viewport::detail {

// Compares paths by their steps alone, and flattens a path into ids that can be ordered.
bool PathStartsWith(const model::InstancePath& path, const model::InstancePath& prefix) {
  const auto steps = path.GetSteps();
  const auto prefix_steps = prefix.GetSteps();
  // Must come before `first`, which may not ask for more steps than there are.
  if (prefix_steps.size() > steps.size()) return false;
  return std::ranges::equal(prefix_steps, steps.first(prefix_steps.size()),
                            [](const model::Entity& a, const model::Entity& b) { return a == b; });
}

std::vector<uint64_t> PathIdSequence(const model::InstancePath& path) {
  std::vector<uint64_t> ids;
  ids.reserve(path.GetSteps().size() + 1);
  for (const model::DrawingElement& step : path.GetSteps()) ids.push_back(step.GetId().GetValue());
  // The leaf goes last, so a path without one sorts before the same path with one.
  if (path.GetLeaf()) ids.push_back(path.GetLeaf()->GetId().GetValue());
  return ids;
}

}  // namespace viewport::detail
