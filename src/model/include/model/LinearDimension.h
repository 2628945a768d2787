// The handle of a linear dimension.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class LinearDimension : public DrawingElement {
 public:
  LinearDimension(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kLinearDimension) {}
};

}  // namespace model
