// The gate every polygon passes before an extrusion, sweep, bevel or topology rebuild turns it into a face.
#pragma once

#include <expected>

#include "core/detail/PlanarPolygon.h"
#include "model/ModelError.h"

namespace model::detail::extrusion {

// Refuses, with a geometry error naming no entity, the first of these in order:
// - no loop, an outer loop under three points or without a normal: "extrusion produces a degenerate polygon";
// then loop by loop, the outer loop first,
// - a loop without a normal, or a hole not wound against the outer loop: "extrusion produces invalid loop winding";
// - a point not finite or off the outer loop's plane: "extrusion produces nonfinite or nonplanar geometry";
// and last, when HasSimpleBoundaries fails in the outer loop's frame:
// "extrusion produces intersecting polygon boundaries".
[[nodiscard]] std::expected<void, ModelError> ValidatePolygon(const PolygonSet& polygon);

// Whether some point is not finite or lies off the plane through the outer loop's first point along its Newell
// normal, which ValidatePolygon refuses as nonplanar; false when the outer loop has no normal.
[[nodiscard]] bool LeavesOuterLoopPlane(const PolygonSet& polygon);

// No edge shorter than kPlanarTolerance, no boundary turning straight back on itself, no two edges that are not
// neighbours in one loop touching or crossing (so no loop passes a point twice and no two loops touch), and every
// hole starting inside the outer loop and outside every other hole, tested in `plane`'s coordinates. A loop
// without points fails.
[[nodiscard]] bool HasSimpleBoundaries(const PolygonSet& polygon, const Plane& plane);

}  // namespace model::detail::extrusion
