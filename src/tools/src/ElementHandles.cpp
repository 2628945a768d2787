// Turning a plain element handle into a component instance handle.
#include "tools/ElementHandles.h"

namespace tools {

std::optional<model::ComponentInstance> AsComponentInstance(const model::Entity& element) {
  if (element.GetType() != model::EntityType::kComponentInstance || !element.IsValid()) return std::nullopt;
  return model::ComponentInstance(element.GetState(), element.GetId());
}

}  // namespace tools
