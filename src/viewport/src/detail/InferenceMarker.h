// The marker an input point shows at the snapped pointer: its shape and colour tell what the point snapped to.
#pragma once

#include <vector>

#include "detail/InputPointData.h"
#include "foundation/cgmath/Point.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Marker shapes: screen points in the view's logical pixels, three points a filled triangle.
// 24 triangles fanning from the centre.
std::vector<cgmath::Point2<float>> MarkerDisc(cgmath::Point2<float> centre, float radius);
// Two triangles: an axis-aligned square, or a diamond with its corners on the axes.
std::vector<cgmath::Point2<float>> MarkerSquare(cgmath::Point2<float> centre, float half_size, bool diamond);
// Two diagonal bars of half width `half_width` whose corners reach about `radius` from the centre.
std::vector<cgmath::Point2<float>> MarkerCross(cgmath::Point2<float> centre, float radius, float half_width);

// Records the marker of `point` into the view's overlay, in screen space: nothing for a point that is not valid,
// and for a point lined up with another one first a broken line from that point and its own marker. Leaves the
// overlay's colour and line width as it last set them.
void DrawInferenceMarker(ToolView& view, const InputPointData& point);

}  // namespace viewport::detail
