// The fifth step of a face split: the faces of every plane through the segment rebuilt from the closed regions of
// their edges.
#pragma once

#include <expected>

#include "model/ModelError.h"

namespace model::detail {

struct FaceSplitContext;

// Plane by plane, finds the regions bounded by the segment's edges, the edges beside its fill edges (walked only
// when some fill edge of the plane has no free end) and the edges of the captured faces of that plane (with loose
// pieces of edges lying inside new regions), and decides each:
// - inside exactly one captured face: a face with that face's attributes and orientation, or that face left as it
//   is when its loops did not change;
// - inside none: a new face without attributes, only when its outer loop has a fill edge and the fill policy
//   allows it;
// - inside two or more: the error "affected coplanar faces have overlapping interiors" (code 1), naming the first
//   two faces and the context.
// Captured faces of the plane that no region keeps are deleted. Adds the replaced faces to `replaced_faces` and
// counts created less deleted faces in `net_faces`. On error it returns at once; the split's writer rolls back.
[[nodiscard]] std::expected<void, ModelError> RebuildCoplanarFaces(FaceSplitContext& split);

}  // namespace model::detail
