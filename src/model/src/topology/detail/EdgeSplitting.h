// The second step of a face split: existing edges are split at their parameters, their curves keep complete edge
// lists, and the segment is laid as a chain of pieces that reuses any existing edge joining two of its points.
#pragma once

namespace model::detail {

struct FaceSplitContext;

// Turns the split parameters into records through the split's writer, and fills `replacements`,
// `segment_edges`, `crossing_vertices`, the piece flags and `fill_edges`. An arc curve whose edge is split becomes
// a plain curve with a new id over the same edges. A piece whose two ends resolve to one vertex is not made.
void SplitEdgesAndLaySegment(FaceSplitContext& split);

}  // namespace model::detail
