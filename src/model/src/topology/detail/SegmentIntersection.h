// The first step of a face split: the existing edges and vertices near the segment and every parameter, along the
// segment and along each nearby edge, at which the two must be split. Nothing in the model changes here.
#pragma once

namespace model::detail {

struct FaceSplitContext;

// Fills `arranged_edges`, `vertices` and `segment_params` from the context's spatial queries around the segment.
// Parameters closer than kPlanarTolerance (in length) to one already listed are absorbed by it.
void FindSegmentContacts(FaceSplitContext& split);

}  // namespace model::detail
