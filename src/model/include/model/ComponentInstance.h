// The handle of a component instance: a placement of a shared definition.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class ComponentInstance : public DrawingElement {
 public:
  ComponentInstance(std::weak_ptr<detail::ModelState> state, EntityId id,
                    EntityType type = EntityType::kComponentInstance)
      : DrawingElement(std::move(state), id, type) {}
};

}  // namespace model
