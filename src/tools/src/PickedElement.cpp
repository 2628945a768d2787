// The element of the editing context that a pick result stands for.
#include "tools/PickedElement.h"

namespace tools {

std::optional<model::DrawingElement> PickedElement(const model::InstancePath& hit, const model::InstancePath& context) {
  const size_t depth = context.GetSteps().size();
  if (hit.GetSteps().size() > depth) return hit.GetSteps()[depth];
  return hit.GetLeaf();
}

}  // namespace tools
