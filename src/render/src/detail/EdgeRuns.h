// Joining edge segments that continue one another along a line, so that a run of them is drawn as one line.
#pragma once

#include <span>
#include <vector>

#include "render/LineRenderer.h"

namespace render::detail {

// Edge points, two a segment, with every chain of segments that meet end to end in a straight line (in either
// direction, the same colour and flag) made one segment from its first end to its last. Segments that meet a third
// one at a point, or turn there, stay apart; the lines drawn cover the same pixels.
[[nodiscard]] std::vector<EdgePoint> JoinEdgeRuns(std::span<const EdgePoint> points);

}  // namespace render::detail
