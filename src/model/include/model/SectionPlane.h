// The handle of a section plane; a context has at most one active plane.
#pragma once

#include <memory>
#include <utility>

#include "model/DrawingElement.h"

namespace model {

class SectionPlane : public DrawingElement {
 public:
  SectionPlane(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kSectionPlane) {}

  bool IsActive() const;
};

}  // namespace model
