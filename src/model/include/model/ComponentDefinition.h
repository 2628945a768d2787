// The handle of a component definition, which owns one drawing context of its own.
#pragma once

#include <memory>
#include <utility>

#include "model/Entity.h"

namespace model {

class ComponentDefinition : public Entity {
 public:
  ComponentDefinition(std::weak_ptr<detail::ModelState> state, EntityId id)
      : Entity(std::move(state), id, EntityType::kComponentDefinition) {}
};

}  // namespace model
