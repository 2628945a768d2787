// Tests on what an input point snapped to, shared by the tools that treat point snaps differently from face ones.
#pragma once

#include "viewport/InputPoint.h"

namespace tools {

// Any inference that puts the point on a point or an edge (origin, endpoint, midpoint, on edge, centre, on line,
// snap and the like); on face, axes, directions and shapes do not count.
bool HasPointOrEdgeInference(const viewport::InputPoint& point);
// An inference that fixes the point itself: endpoint, midpoint, arc midpoint, intersection, centre, guide point,
// origin or component origin.
bool HasPointInference(const viewport::InputPoint& point);

}  // namespace tools
