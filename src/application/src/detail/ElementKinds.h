// Kind tests several selection walks share.
#pragma once

#include "model/Entity.h"
#include "model/EntityType.h"

namespace application::detail {

// A group or a component instance: an element that places a definition.
inline bool IsContainer(const model::Entity& element) {
  const model::EntityType type = element.GetType();
  return type == model::EntityType::kGroup || type == model::EntityType::kComponentInstance;
}

}  // namespace application::detail
