// The programs of the background and reference-axes passes and their uniform blocks as the GPU reads them (std140).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drawing/Environment.h"
#include "foundation/cgmath/Size.h"
#include "gfx/ShaderDesc.h"
#include "render/AxesEndpoints.h"
#include "render/Matrix4.h"
#include "render/ViewConstants.h"

namespace render {

// Fragment block of `sky_shader`, slot 0.
struct SkyFsParams {
  Matrix4 inverse_view_projection{};  // the rotation-only sky matrix: depth 0 to 1 unprojects to a viewing ray
  std::array<float, 4> world_up{};    // normalised up, w the mode: 0 sky, 1 studio, 2 plain
  std::array<float, 4> studio_color{};
};
static_assert(sizeof(SkyFsParams) == 96);
static_assert(offsetof(SkyFsParams, world_up) == 64 && offsetof(SkyFsParams, studio_color) == 80);

// Vertex block of `axes_shader`, slot 0.
struct AxesVsParams {
  std::array<std::array<float, 4>, kAxesVertexCount> ndc_positions{};  // (x, y, 1, 1)
  std::array<float, 4> origin_screen{};  // xy: the origin's pixel in the target, in fragment coordinates
};
static_assert(sizeof(AxesVsParams) == 208);

inline constexpr int kSkyAxesParamsSlot = 0;

[[nodiscard]] SkyFsParams MakeSkyFsParams(const ViewConstants& view, const drawing::Environment& environment);
// Fragment coordinates grow upwards from the bottom-left pixel.
[[nodiscard]] AxesVsParams MakeAxesVsParams(const AxesEndpoints& endpoints, cgmath::Size<int32_t> target_size);

// Sky: vertex input `position` (two floats) at location 0. Axes: `vertex_index` at 0, `color` at 1, `negative` at 2.
[[nodiscard]] gfx::ShaderDesc SkyShaderDesc();
[[nodiscard]] gfx::ShaderDesc AxesShaderDesc();

}  // namespace render
