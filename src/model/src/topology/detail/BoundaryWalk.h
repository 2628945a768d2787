// The walk along the boundary of the region on one side of an edge, within a plane of a drawing context.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "core/detail/PlanarPolygon.h"
#include "model/Id.h"
#include "model/IdHash.h"

namespace model::detail {

class ModelState;

// Follows the boundary of the region left of the half-edge (`edge`, `reversed`), seen with the plane's normal
// towards the viewer, until it comes back to a half-edge it walked, and adds to `edges` every edge walked and
// every other usable edge between the same two vertices. Usable edges are live edges of `context` with both ends
// on the plane; at each vertex the walk takes the sharpest left turn, and turns back along a dangling edge.
void CollectBoundaryEdges(ModelState& state, uint64_t context, const Plane& plane, EntityId edge, bool reversed,
                          std::unordered_set<EntityId>& edges);

// The half-edges walked so far, each as twice its edge's id plus one when reversed.
using WalkedHalfEdges = std::unordered_set<uint64_t>;

// CollectBoundaryEdges that also stops at a half-edge an earlier walk over the unchanged context took, noted in
// `taken`: from there on the walk would only repeat it.
void CollectBoundaryEdges(ModelState& state, uint64_t context, const Plane& plane, EntityId edge, bool reversed,
                          std::unordered_set<EntityId>& edges, WalkedHalfEdges& taken);

}  // namespace model::detail
