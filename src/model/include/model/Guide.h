// The handle of a guide line or guide point.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class Guide : public DrawingElement {
 public:
  Guide(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kGuide) {}
};

}  // namespace model
