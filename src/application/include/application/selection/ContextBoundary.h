// The box drawn around the contents of the active editing context, and the world placement of that box.
#pragma once

#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"

namespace application {

struct ContextBoundary {
  // In the context's own frame; absent in the root context or when nothing in the context is shown.
  std::optional<cgmath::BBox3<double>> box;
  // From the context's frame to the world.
  cgmath::Affine3<double> transform;

  // The twelve edges of the placed box as pairs of end points; empty without a box.
  std::vector<cgmath::Point3<double>> EdgeSegments() const;
  // Whether the whole line through the ray, both ways from its origin, passes through the box.
  bool HitByLine(const cgmath::Ray<double>& line) const;

  friend bool operator==(const ContextBoundary&, const ContextBoundary&) = default;
};

}  // namespace application
