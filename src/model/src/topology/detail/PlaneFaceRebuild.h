// Splitting the faces of one plane by many segments at once, after LaySegmentEdges has laid them all.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "core/detail/PlanarPolygon.h"
#include "model/Id.h"
#include "model/ModelError.h"
#include "topology/detail/FaceFillPolicy.h"

namespace model::detail {

class ModelState;

// Rebuilds the faces of `plane` near `segment_edges` (the edges now lying along the laid segments, `fill_edges`
// among them those the segments added) from the closed regions of their edges, the faces each region lies in
// giving it their attributes and facing, in one edit scope. Only a policy without `accept_loop` is followed. False,
// with nothing changed, when a region beside a fill edge lies in no face: laying the segments one by one would
// have filled it facing the way of whichever segment closed it first, which this pass cannot tell.
[[nodiscard]] std::expected<bool, ModelError> RebuildFacesInPlane(ModelState& state, uint64_t context,
                                                                  const Plane& plane,
                                                                  std::span<const EntityId> segment_edges,
                                                                  std::span<const EntityId> fill_edges,
                                                                  const FaceFillPolicy& face_fill);

}  // namespace model::detail
