// The handle of a group: a placed, unshared definition.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class Group : public DrawingElement {
 public:
  Group(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kGroup) {}
};

}  // namespace model
