// The fourth step of a face split: the existing faces the insertion may change, copied before anything touches
// them.
#pragma once

#include "model/Id.h"

namespace model::detail {

struct FaceSplitContext;

// Fills `captured_faces`, in ascending face id, with the faces along every split edge, the faces around the
// vertices the segment created or used, and, in a plane where a new edge touches no face of that plane at either
// end, the faces of the plane whose outer loop's box holds the segment's midpoint and that an edge of the plane
// between the midpoint and the edge of the context's bounds belongs to.
void CaptureAffectedFaces(FaceSplitContext& split);

// Whether CaptureAffectedFaces would capture nothing whatever the planes: no face lies along a split edge or around
// the vertices the segment created or used, and no face's outer loop's box meets the segment's midpoint.
[[nodiscard]] bool CapturesNoFaceInAnyPlane(FaceSplitContext& split);

// Appends a copy of the live face to `captured_faces`; a face that is not live is passed over.
void CaptureFace(FaceSplitContext& split, EntityId face);

}  // namespace model::detail
