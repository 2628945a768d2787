// Typed handles of drawing elements by their entity type.
#pragma once

#include <optional>

#include "model/ComponentInstance.h"
#include "model/DrawingElement.h"
#include "model/Group.h"

namespace tools::detail {

template <typename Handle>
Handle As(const model::Entity& entity) {
  return Handle(entity.GetState(), entity.GetId());
}

inline bool IsContainer(const model::Entity& entity) {
  return entity.GetType() == model::EntityType::kGroup || entity.GetType() == model::EntityType::kComponentInstance;
}

// The container's placement in its parent context; expects a live group or component instance.
inline cgmath::Affine3<double> ContainerTransformation(const model::Entity& container) {
  return container.GetType() == model::EntityType::kGroup ? As<model::Group>(container).GetTransformation()
                                                          : As<model::ComponentInstance>(container).GetTransformation();
}

inline model::ComponentDefinition ContainerDefinition(const model::Entity& container) {
  return container.GetType() == model::EntityType::kGroup ? As<model::Group>(container).GetDefinition()
                                                          : As<model::ComponentInstance>(container).GetDefinition();
}

// Only component instances face the camera; groups never do.
inline bool FacesCamera(const model::Entity& container) {
  return container.GetType() == model::EntityType::kComponentInstance &&
         As<model::ComponentInstance>(container).GetDefinition().IsFacingCamera();
}

}  // namespace tools::detail
