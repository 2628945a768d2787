// The handle of a text label.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class Text : public DrawingElement {
 public:
  Text(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kText) {}
};

}  // namespace model
