// Joining the holes of a polygon to its outer ring through bridges, so that ear clipping sees one ring.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/detail/PolygonRings.h"

namespace geometry::detail {

// Joins each hole ring (clockwise) to the outer ring (counter-clockwise) through a bridge from the hole's leftmost
// vertex to a vertex of the outer ring that it sees, the hole whose leftmost vertex lies furthest left first, so that
// no hole still apart can stand in a bridge's way. `holes` holds one vertex of each hole. A hole whose leftmost
// vertex lies outside the ring stays apart. Returns a vertex of the joined ring, or kNoVertex when it collapsed or
// the thread's stop was asked for.
uint32_t BridgeHoles(PolygonRings& rings, uint32_t outer, std::span<const uint32_t> holes);

}  // namespace geometry::detail
