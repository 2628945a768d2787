// Drawing a disc of a given pixel size over the view.
#include "detail/ScreenDisc.h"

#include <cmath>
#include <numbers>

namespace tools::detail {

// Samples a circle at equal angles and fills it as a triangle fan around the centre. The rim
// carries one point more than there are steps, which lets the fan read a next point for its last
// triangle without wrapping the index.
std::vector<cgmath::Point2<float>> ScreenCircle(cgmath::Point2<float> centre, float radius, int steps) {
  std::vector<cgmath::Point2<float>> rim;
  rim.reserve(steps + 1);
  for (int step = 0; step <= steps; ++step) {
    const double angle = step * 2.0 * std::numbers::pi / steps;
    rim.push_back({centre.x + radius * static_cast<float>(std::cos(angle)),
                   centre.y + radius * static_cast<float>(std::sin(angle))});
  }
  return rim;
}

void DrawScreenDisc(viewport::ToolView& view, cgmath::Point2<float> centre, float radius, int steps) {
  const std::vector<cgmath::Point2<float>> rim = ScreenCircle(centre, radius, steps);
  std::vector<cgmath::Point2<float>> fan;
  fan.reserve(3 * steps);
  // With 4 steps the rim has 5 points and the fan 12, three for each triangle.
  for (int step = 0; step < steps; ++step) fan.insert(fan.end(), {centre, rim[step], rim[step + 1]});
  view.DrawOverlayScreenPrimitives(drawing::kPathTriangles, fan);
}

}  // namespace tools::detail
