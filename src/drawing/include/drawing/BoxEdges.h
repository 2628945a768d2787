// The twelve edges of a box under a transform, as world segments for overlay outlines.
#pragma once

#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace drawing {

// Appends 12 segments (24 points, consecutive pairs) joining the transformed corners of `box` that differ in one
// axis, each from the corner of lower index (BBox3::Corner) to the higher.
void AppendBoxEdges(const cgmath::BBox3<double>& box, const cgmath::Affine3<double>& transform,
                    std::vector<cgmath::Point3<double>>& segments);

}  // namespace drawing
