// The handle of a layer, on which drawing elements are shown or hidden together.
#pragma once

#include <memory>
#include <utility>

#include "model/Entity.h"

namespace model {

class Layer : public Entity {
 public:
  Layer(std::weak_ptr<detail::ModelState> state, EntityId id) : Entity(std::move(state), id, EntityType::kLayer) {}

  bool IsVisible() const;
};

}  // namespace model
