// The steps every edit that moves vertices shares: what it gathers before it writes, the checks after the new
// positions are written, and the refolding of faces the move bent.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <span>
#include <vector>

#include "model/Id.h"
#include "model/ModelError.h"
#include "operations/detail/WarpSplitPlan.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// What a move gathers before anything is written; both lists ascending without repeats.
struct VertexMoveScope {
  std::vector<EntityId> edges;  // every edge of the context at a moved vertex
  std::vector<EntityId> faces;  // every face bounded by one of those edges
};

// The scope of moving the live vertices `moved` (ascending) of `context`.
[[nodiscard]] VertexMoveScope GatherVertexMoveScope(ModelState& state, uint64_t context,
                                                    std::span<const EntityId> moved);

// The corners of `faces` that are among `moved` (ascending), at their positions now: all that refolding those
// faces after the move reads of the old positions. Taken before the move writes anything.
[[nodiscard]] OldPositions CornerPositionsBefore(const ModelState& state, std::span<const EntityId> faces,
                                                 std::span<const EntityId> moved);

// Reads the positions as they are now, so it runs inside the open writer after the moves. Code 1 "move would
// collapse an edge" when an edge of the scope is 1e-9 long or shorter (every edge is tested before any face),
// code 1 "move would degenerate a face" when a face of the scope has no normal, or the face hole check's error.
// Otherwise the arc curves that the scope's edges belong to.
[[nodiscard]] std::expected<std::set<EntityId>, ModelError> CheckVertexMoves(const ModelState& state, uint64_t context,
                                                                             const VertexMoveScope& scope);

// Splits every face of `planar_before` (in list order) that is no longer planar into planar faces; the first face
// that cannot be split ends the step with the split's error. A face missing from the list is never split.
[[nodiscard]] std::expected<void, ModelError> RefoldWarpedFaces(ModelState& state, MutationWriter& writer,
                                                                uint64_t context,
                                                                std::span<const EntityId> planar_before,
                                                                const OldPositions& old_positions);

}  // namespace model::detail
