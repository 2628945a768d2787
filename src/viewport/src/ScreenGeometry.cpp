// Screen distance to a segment, the pointer's foot on a line's screen image and the closest point between two lines.
#include "detail/ScreenGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "viewport/View.h"

namespace viewport::detail {
namespace {

// Narrows [low, high] to where a + u (b - a) lies within [min, max] on one axis; false once nothing is left.
bool ClipScreenSpan(double a, double b, double min, double max, double& low, double& high) {
  // A span that does not move on this axis would divide by zero. It lies inside for every u or for
  // none, so low and high stay as they are.
  if (b == a) return min <= a && a <= max;
  double u1 = (min - a) / (b - a);
  double u2 = (max - a) / (b - a);
  // A span that runs backwards yields its limits in reverse. From a = 10 to b = 0 within [2, 6],
  // u1 is 0.8 and u2 is 0.4, and the swap makes the range 0.4 to 0.8.
  if (u1 > u2) std::swap(u1, u2);
  low = std::max(low, u1);
  high = std::min(high, u2);
  return low <= high;
}

}  // namespace

float ScreenDistanceToSegment(cgmath::Point2<float> point, cgmath::Point2<float> start, cgmath::Point2<float> end,
                              float* t) {
  const cgmath::Point2<float> c = end - start;
  const cgmath::Point2<float> w = point - start;
  const float length_squared = c.x * c.x + c.y * c.y;
  // The clamp keeps the foot on the segment. For (0, 0) to (10, 0) and the point (13, 4) the raw
  // value 1.3 becomes 1, so the distance is 5 to the end and not 4 to the endless line. A segment
  // of zero length is measured from its start.
  const float along = length_squared > 0 ? std::clamp((w.x * c.x + w.y * c.y) / length_squared, 0.0f, 1.0f) : 0.0f;
  if (t != nullptr) *t = along;
  const cgmath::Point2<float> off = point - (start + c * along);
  return std::sqrt(off.x * off.x + off.y * off.y);
}

// All four borders belong to the rectangle; a negative width or height contains no point.
bool ScreenPointInRect(cgmath::Point2<float> point, const PickRect& rect) {
  return rect.x <= point.x && point.x <= rect.x + rect.width && rect.y <= point.y && point.y <= rect.y + rect.height;
}

bool ScreenSegmentMeetsRect(cgmath::Point2<float> start, cgmath::Point2<float> end, const PickRect& rect) {
  double low = 0;
  double high = 1;
  // The y pass continues from the range the x pass left in low and high, so one and the same
  // stretch of the segment must satisfy both axes.
  return ClipScreenSpan(start.x, end.x, rect.x, double(rect.x) + rect.width, low, high) &&
         ClipScreenSpan(start.y, end.y, rect.y, double(rect.y) + rect.height, low, high);
}

std::optional<cgmath::Point2<float>> PointerOnScreenLine(const ToolView& view, cgmath::Point2<float> pointer,
                                                         const cgmath::Point3<double>& point,
                                                         const cgmath::Vector3<double>& direction) {
  const ProjectedPoint s0 = view.ProjectWithDepth(point);
  // Two points of the line give its screen image, so both must project even when other parts of
  // the line are in view.
  const ProjectedPoint s1 = view.ProjectWithDepth(point + direction);
  if (!s0.valid || !s1.valid) return std::nullopt;
  const cgmath::Point2<float> e = s1.screen - s0.screen;
  const float e_squared = e.x * e.x + e.y * e.y;
  // A line seen end-on projects to a single pixel and has no screen direction. Writing the test
  // negated also rejects NaN.
  if (!(e_squared > 1e-12f)) return std::nullopt;
  const cgmath::Point2<float> from_start = pointer - s0.screen;
  // The factor is not clamped, so the foot may lie before the first projected point or beyond the
  // second.
  return s0.screen + e * ((from_start.x * e.x + from_start.y * e.y) / e_squared);
}

std::optional<cgmath::Point3<double>> ClosestPointToLine(const cgmath::Point3<double>& point_a,
                                                         const cgmath::Vector3<double>& direction_a,
                                                         const cgmath::Point3<double>& point_b,
                                                         const cgmath::Vector3<double>& direction_b) {
  const double g = cgmath::Dot(direction_b, direction_b);
  const double h = cgmath::Dot(direction_a, direction_b);
  const double l = cgmath::Dot(direction_a, direction_a) * g - h * h;
  // This determinant is the product of the squared lengths times the squared sine of the angle, so
  // it vanishes for parallel lines and for a zero direction, where no single closest point exists.
  if (std::abs(l) <= 1e-12) return std::nullopt;
  const cgmath::Vector3<double> w = point_a - point_b;
  // t is measured along line a, so the result lies on a and not on b. With a through the origin
  // along (1, 0, 0) and b through (3, 5, 0) along (0, 1, 0), g = 1, h = 0, l = 1 and w = (-3, -5,
  // 0), so t = 3 and the result is (3, 0, 0).
  const double t = (h * cgmath::Dot(direction_b, w) - g * cgmath::Dot(direction_a, w)) / l;
  return point_a + t * direction_a;
}

}  // namespace viewport::detail
