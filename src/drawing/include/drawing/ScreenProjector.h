// What shape building and label placement need of a view: projecting a point and the viewport's size.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Size.h"

namespace drawing {

// The viewport's view implements it; drawing sits below the viewport and never sees the view itself.
class ScreenProjector {
 public:
  virtual ~ScreenProjector() = default;
  // Logical pixels from the viewport's top left corner; nothing when the point does not project.
  virtual std::optional<cgmath::Point2<float>> ProjectPoint(const cgmath::Point3<double>& point) const = 0;
  // Logical pixels.
  virtual cgmath::Size<int32_t> GetSize() const = 0;
};

}  // namespace drawing
