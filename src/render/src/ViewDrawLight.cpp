// The frame's light: the sun, warmed and dimmed near the horizon, or a headlight following the viewer.
#include "detail/ViewDrawLight.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace render::detail {

namespace {

using LightVector = std::array<float, 3>;

LightVector LightCross(const LightVector& a, const LightVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

LightVector LightNormalised(const LightVector& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The sun keeps the direction it was given; its colour warms and dims as it nears the horizon.
FrameLight SunLight(const cgmath::Vector3<double>& sun_direction) {
  const LightVector direction{static_cast<float>(sun_direction.x), static_cast<float>(sun_direction.y),
                              static_cast<float>(sun_direction.z)};
  const float elevation = std::clamp(direction[2], 0.0f, 1.0f);
  const float k = 3.2f * std::sqrt(std::max(elevation, 0.05f));
  return {.direction = direction,
          .color = {k, k * (0.96f - 0.12f * (1.0f - elevation)), k * (0.9f - 0.28f * (1.0f - elevation))},
          .sky_zenith = {0.2f, 0.36f, 0.7f},
          .sky_horizon = {0.62f, 0.72f, 0.82f},
          .ground = {0.2f, 0.19f, 0.18f},
          .exposure = 1.0f,
          .sun = true};
}

// From the viewer, raised and slightly to the left.
FrameLight Headlight(const ViewConstants& view) {
  const LightVector back =
      LightNormalised({static_cast<float>(view.eye.x - view.target.x), static_cast<float>(view.eye.y - view.target.y),
                       static_cast<float>(view.eye.z - view.target.z)});
  const LightVector side = LightNormalised(LightCross(view.up, back));
  const LightVector raise = LightCross(back, side);
  LightVector direction{};
  for (int i = 0; i < 3; ++i) direction[i] = back[i] + 0.4f * raise[i] - 0.1f * side[i];
  return {.direction = LightNormalised(direction),
          .color = {2.4f, 2.4f, 2.4f},
          .sky_zenith = {0.62f, 0.63f, 0.65f},
          .sky_horizon = {0.52f, 0.53f, 0.55f},
          .ground = {0.14f, 0.14f, 0.14f},
          .exposure = 1.0f,
          .sun = false};
}

}  // namespace

FrameLight MakeFrameLight(const drawing::FrameSnapshot& frame, const ViewConstants& view) {
  return frame.sun ? SunLight(frame.sun_direction) : Headlight(view);
}

}  // namespace render::detail
