// Replacing a face that a vertex move bent out of its plane by planar faces over the same boundary.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "model/ModelError.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/WarpSplitPlan.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// For a face of one loop with exactly one moved corner that was convex: the face without that corner, then the
// triangle of the corner and its two neighbours. Nothing when the cut does not apply or gives no valid faces.
[[nodiscard]] std::optional<WarpSplitPlan> PlanCornerCut(const std::vector<std::vector<LoopCorner>>& loops,
                                                         const OldPositions& old_positions, const ModelState& state);

// Code 1 "move would warp a face that cannot be split into planar faces", naming the face and its context.
[[nodiscard]] ModelError MakeWarpedFaceError(EntityId face, uint64_t context);

// Replaces the bent `face` of `context` by planar faces (the corner cut, else the planar regions of its old
// triangulation) that reuse its edges, add the diagonals they need and take over its attributes. Writes nothing
// when it fails.
[[nodiscard]] std::expected<void, ModelError> SplitWarpedFaces(ModelState& state, MutationWriter& writer,
                                                               uint64_t context, EntityId face,
                                                               const OldPositions& old_positions);

}  // namespace model::detail
