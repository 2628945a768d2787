// The steps shared by the edits that move vertices.
#include "operations/detail/MoveVerticesSteps.h"

#include <algorithm>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/FaceHoles.h"
#include "foundation/geometry/PolygonNormal.h"
#include "operations/detail/FacePlanarity.h"
#include "operations/detail/WarpedFaceSplit.h"

namespace model::detail {
namespace {

// Compared with a squared length, so it stands for an edge length of 1e-9.
constexpr double kMoveCollapseSquared = 1e-18;

// Sorting comes first because std::unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7, 7
// and then 3, 7.
std::vector<EntityId> SortedUnique(std::vector<EntityId> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace

// Goes from the moved vertices to the edges at them, then through the edge uses to the faces they
// bound. An edge between two moved vertices, or a face reached through several edges, is listed
// once, so the later checks handle it once.
VertexMoveScope GatherVertexMoveScope(ModelState& state, uint64_t context, std::span<const EntityId> moved) {
  VertexMoveScope scope;
  state.AppendEdgesAtVertices(context, moved, scope.edges);
  scope.edges = SortedUnique(std::move(scope.edges));
  std::vector<EntityId> uses;
  state.AppendEdgeUsesAtEdges(context, scope.edges, uses);
  scope.faces.reserve(uses.size());
  for (const EntityId use : uses) scope.faces.push_back(state.entities[use].payload.Get<EdgeUseRecord>().face);
  scope.faces = SortedUnique(std::move(scope.faces));
  return scope;
}

// Call this while the old positions are still in the state, and pass `moved` in ascending order.
// Hole loops are walked as well as the outer one, and corners that are not moving are left out.
OldPositions CornerPositionsBefore(const ModelState& state, std::span<const EntityId> faces,
                                   std::span<const EntityId> moved) {
  OldPositions positions;
  for (const EntityId face : faces) {
    for (const std::vector<LoopCorner>& loop : FaceLoopCorners(state, face)) {
      for (const LoopCorner& corner : loop) {
        if (!std::ranges::binary_search(moved, corner.vertex)) continue;
        positions.emplace(corner.vertex, state.entities[corner.vertex].payload.Get<VertexRecord>().position);
      }
    }
  }
  return positions;
}

// Reads positions from the state, so it belongs after the new ones are written. The first failure
// ends it; on success it hands back the arcs that have an edge in the scope, for the caller to
// shift or dissolve.
std::expected<std::set<EntityId>, ModelError> CheckVertexMoves(const ModelState& state, uint64_t context,
                                                               const VertexMoveScope& scope) {
  const auto position = [&](EntityId vertex) { return state.entities[vertex].payload.Get<VertexRecord>().position; };
  std::set<EntityId> arcs;
  for (const EntityId edge_id : scope.edges) {
    const EdgeRecord& edge = state.entities[edge_id].payload.Get<EdgeRecord>();
    // Squared lengths spare a square root. Ends brought within 1e-10 of each other give 1e-20,
    // which is below the limit, so the move is refused; a length right at the limit is refused
    // too.
    if (cgmath::LengthSquared(position(edge.end) - position(edge.start)) <= kMoveCollapseSquared) {
      return std::unexpected(ModelError(ModelError::kGeometry, "move would collapse an edge"));
    }
    // Curves of other types are passed over. The set keeps an arc once however many of its edges
    // were touched.
    if (edge.curve && state.entities[*edge.curve].type == EntityType::kArcCurve) arcs.insert(*edge.curve);
  }
  for (const EntityId face : scope.faces) {
    // The first loop of a face is its outer one, so a face record needs at least one loop here. An
    // outline without a normal fails before the holes are looked at.
    const EntityId outer = state.entities[face].payload.Get<FaceRecord>().loops.front();
    if (!geometry::PolygonNormal(LoopPolygon(state, outer, cgmath::Affine3<double>()))) {
      return std::unexpected(ModelError(ModelError::kGeometry, "move would degenerate a face"));
    }
    if (std::optional<ModelError> holes = CheckFaceHoles(state, face, context, kStrictHoleMode)) {
      return std::unexpected(std::move(*holes));
    }
  }
  return arcs;
}

// Takes the faces that were flat before the move and splits those that no longer are. A failure
// stops the walk with earlier splits already written, so the caller must not finish the writer
// after an error.
std::expected<void, ModelError> RefoldWarpedFaces(ModelState& state, MutationWriter& writer, uint64_t context,
                                                  std::span<const EntityId> planar_before,
                                                  const OldPositions& old_positions) {
  for (const EntityId face : planar_before) {
    // Lifting one corner of a square warps it and leads to a split; lifting all four corners
    // equally leaves it flat, and it is skipped.
    if (IsFacePlanar(state, face)) continue;
    if (std::expected<void, ModelError> split = SplitWarpedFaces(state, writer, context, face, old_positions); !split) {
      return split;
    }
  }
  return {};
}

}  // namespace model::detail
