// The handle of a guide line or guide point.
#pragma once

#include <memory>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "model/DrawingElement.h"

namespace model {

// Construction geometry that never forms faces: an infinite line through a point, or a point alone.
class Guide : public DrawingElement {
 public:
  Guide(std::weak_ptr<detail::ModelState> state, EntityId id)
      : DrawingElement(std::move(state), id, EntityType::kGuide) {}

  // Reads expect a live guide. The guide point, or a point on the guide line.
  cgmath::Point3<double> GetPosition() const;
  // The direction of the line; the zero vector for a guide point.
  cgmath::Vector3<double> GetDirection() const;
  // The squared length of the direction is exactly 0 (so a direction too short to square is a point too).
  bool IsPoint() const;
};

}  // namespace model
