// Highlights planar polygons in the overlay: a translucent fill and an outline of each ring, the way the modify
// tools show the faces they would change.
#pragma once

#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "viewport/View.h"

namespace tools::detail {

// Appends the triangles (three corners each) that fill the planar polygon of `rings`, the outer ring first and the
// holes after it, whatever the rings' shape; false, appending nothing, when the outer ring has no normal.
bool AppendPolygonTriangles(std::span<const std::vector<cgmath::Point3<double>>> rings,
                            std::vector<cgmath::Point3<double>>& triangles);

// `rings` are world-space rings, the outer one first, the holes after it; nothing is drawn when the outer ring has
// no normal.
void DrawHighlightedPolygon(viewport::ToolView& view, std::span<const std::vector<cgmath::Point3<double>>> rings);

}  // namespace tools::detail
