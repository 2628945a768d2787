// Small measures on the screen and between lines that picking and inference share.
#pragma once

#include <optional>

#include "foundation/cgmath/Point.h"
#include "viewport/PickHelper.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace viewport::detail {

// Pixels from `point` to the segment; writes the clamped segment parameter to `t` when given (0 for a degenerate
// segment, which measures to its start).
float ScreenDistanceToSegment(cgmath::Point2<float> point, cgmath::Point2<float> start, cgmath::Point2<float> end,
                              float* t = nullptr);

// Whether the point lies in the closed rectangle.
bool ScreenPointInRect(cgmath::Point2<float> point, const PickRect& rect);
// Whether some part of the screen segment lies in the closed rectangle; a segment parallel to a side must lie
// within that side's range.
bool ScreenSegmentMeetsRect(cgmath::Point2<float> start, cgmath::Point2<float> end, const PickRect& rect);

// The foot of the perpendicular from the pointer to the screen image of the infinite line through `point` along
// `direction`; empty when either of those two points does not project or the line is seen end-on.
std::optional<cgmath::Point2<float>> PointerOnScreenLine(const ToolView& view, cgmath::Point2<float> pointer,
                                                         const cgmath::Point3<double>& point,
                                                         const cgmath::Vector3<double>& direction);

// The point on line A closest to line B; empty for parallel lines.
std::optional<cgmath::Point3<double>> ClosestPointToLine(const cgmath::Point3<double>& point_a,
                                                         const cgmath::Vector3<double>& direction_a,
                                                         const cgmath::Point3<double>& point_b,
                                                         const cgmath::Vector3<double>& direction_b);

}  // namespace viewport::detail
