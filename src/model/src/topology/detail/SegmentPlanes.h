// The third step of a face split: every plane that holds the segment and a neighbouring edge not parallel to it,
// each with one frame and one orientation, in a stable order.
#pragma once

namespace model::detail {

struct FaceSplitContext;

// Fills `planes` (and its working list `plane_spans`) from the edges around the chain of edges along the
// segment's line that starts at the seed vertices. Each plane is defined by its edge farthest from the line and
// keeps the orientation it was first found with.
void CollectSegmentPlanes(FaceSplitContext& split);

// CollectSegmentPlanes, then the planes ordered and oriented by the context's lowest-numbered edge in each that is
// not parallel to the segment: its normal runs along segment × that edge.
void FindSegmentPlanes(FaceSplitContext& split);

}  // namespace model::detail
