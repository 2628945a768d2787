// Round shapes drawn in screen pixels: the markers the tools place over the view.
#pragma once

#include <vector>

#include "foundation/cgmath/Point.h"
#include "viewport/View.h"

namespace tools::detail {

// `steps` + 1 points round the circle, the last one repeating the first, so that a strip through them closes.
[[nodiscard]] std::vector<cgmath::Point2<float>> ScreenCircle(cgmath::Point2<float> centre, float radius, int steps);

// A filled disc in the overlay's current colour: a fan of `steps` triangles from the centre.
void DrawScreenDisc(viewport::ToolView& view, cgmath::Point2<float> centre, float radius, int steps);

}  // namespace tools::detail
