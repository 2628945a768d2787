// A point just inside a 2D polygon, beside the middle of its first edge.
#pragma once

#include <span>

#include "foundation/cgmath/Point.h"

namespace model::detail {

// The midpoint of the first edge moved towards the interior (left of the edge for a signed area of 0 or more, right
// otherwise) by the least of 1e-7, a quarter of the first edge's length and a quarter of the distance to the nearest
// other edge, so that it stays clear of the rest of the boundary. A polygon of two points gives the midpoint itself.
// Expects at least two points (a CHECK guards it) and a first edge of positive length.
[[nodiscard]] cgmath::Point2<double> InteriorSamplePoint(std::span<const cgmath::Point2<double>> points);

}  // namespace model::detail
