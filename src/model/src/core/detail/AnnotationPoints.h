// The positions of guides and annotations that the placements above their context carry, for the world-range check.
#pragma once

#include <vector>

#include "core/detail/EntityRecord.h"

namespace model::detail {

// Appends a guide's position, a leader text's pinned point, a dimension's measured ends or a section plane's point;
// a screen text and other records add nothing. Leaders and offsets are lengths, not positions, and stay as given.
void AppendAnnotationPoints(const EntityPayload& payload, std::vector<Point3>& points);

}  // namespace model::detail
