// Cutting a polygon ring into triangles by clipping ears, with fallbacks for rings in which no ear is found.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/detail/PolygonRings.h"

namespace geometry::detail {

// Cuts the counter-clockwise ring through `ring` (holes already bridged in) into triangles and appends the input
// indices of their corners to `triangles`, each triangle counter-clockwise. When a pass round the ring finds no ear it
// tries again after removing repeated and collinear points, then again after cutting off the places where the ring
// twists over itself, and then splits the ring in two along a diagonal and starts afresh on both parts. A part that
// no diagonal splits is given up. Returns early, with some triangles, once the thread's stop is asked for.
void ClipEars(PolygonRings& rings, uint32_t ring, std::vector<uint32_t>& triangles);

}  // namespace geometry::detail
