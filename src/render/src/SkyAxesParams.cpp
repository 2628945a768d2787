// Uniform block values of the background and reference-axes passes.
#include "render/SkyAxesShaders.h"

namespace render {

// Packs the view, the backdrop and the axes endpoints into the uniform values that the sky and
// axes draws upload.
SkyFsParams MakeSkyFsParams(const ViewConstants& view, const drawing::Environment& environment) {
  // A kind other than sky or studio keeps mode 2; the mode shares a vector with the up direction,
  // as its w.
  float mode = 2.0f;
  if (environment.kind == static_cast<int32_t>(drawing::EnvironmentKind::kSky)) mode = 0.0f;
  if (environment.kind == static_cast<int32_t>(drawing::EnvironmentKind::kStudio)) mode = 1.0f;
  const auto channel = [&](size_t i) { return static_cast<float>(environment.backdrop[i]) / 255.0f; };
  return {.inverse_view_projection = view.inverse_sky_view_projection,
          .world_up = {view.up[0], view.up[1], view.up[2], mode},
          .studio_color = {channel(0), channel(1), channel(2), 1.0f}};
}

AxesVsParams MakeAxesVsParams(const AxesEndpoints& endpoints, cgmath::Size<int32_t> target_size) {
  AxesVsParams params{};
  for (size_t i = 0; i < kAxesVertexCount; ++i) params.ndc_positions[i] = {endpoints[i][0], endpoints[i][1], 1, 1};
  const std::array<float, 2>& origin = endpoints[0];
  // NDC -1..1 becomes 0..size in pixels, with y not flipped: x = 0.5 on a width of 800 gives 800 *
  // 0.75 = 600.
  params.origin_screen = {static_cast<float>(target_size.width) * (origin[0] / 2 + 0.5f),
                          static_cast<float>(target_size.height) * (origin[1] / 2 + 0.5f), 0, 0};
  return params;
}

}  // namespace render
