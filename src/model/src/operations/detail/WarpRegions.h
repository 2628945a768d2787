// Planning a bent face as the planar regions of its triangulation before the move.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "model/ModelError.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/WarpSplitPlan.h"

namespace model::detail {

class ModelState;

// Triangulates the face as it was before the move (in the plane of its old outer loop), grows regions of
// edge-connected triangles that share one plane at the current positions, seeding from the triangles that moved
// least, and traces each region's boundary into loops: one new face per region. Nothing when the old outer loop has
// no normal, the triangulation fails, a triangle fits no region, or a region's boundary touches itself or has no
// single outer loop. StoppedError() once the run asks while the face is triangulated.
[[nodiscard]] std::expected<std::optional<WarpSplitPlan>, ModelError> PlanPlanarRegions(
    const std::vector<std::vector<LoopCorner>>& loops, const OldPositions& old_positions, const ModelState& state);

}  // namespace model::detail
