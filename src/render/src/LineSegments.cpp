// What the line draws compute on the processor: segment instances and the depth offsets of instanced edges.
#include <cstddef>

#include "render/LineRenderer.h"
#include "render/Matrix4.h"

namespace render {

std::vector<LineSegmentInstance> MakeLineSegmentInstances(std::span<const cgmath::Point3<double>> points,
                                                          const std::array<float, 4>& color) {
  std::vector<LineSegmentInstance> instances;
  instances.reserve(points.size() / 2);
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    instances.push_back(
        {.start = ToFloatPoint(points[i]), .end = ToFloatPoint(points[i + 1]), .color = color, .explicit_color = 1.0f});
  }
  return instances;
}

Vec4 ModelLinesOptions(float grey_mix, bool perspective, bool clip_depth_zero_to_one) {
  if (!clip_depth_zero_to_one) return {grey_mix, 0.0f, 1e-6f, 0.0f};
  if (perspective) return {grey_mix, 1e-6f, 0.0f, 0.0f};
  return {grey_mix, 0.0f, 5e-7f, 0.0f};
}

}  // namespace render
