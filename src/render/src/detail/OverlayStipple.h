// The program of stippled overlay fills and its uniform blocks as the GPU reads them (std140).
#pragma once

#include <array>

#include "gfx/ShaderDesc.h"
#include "render/Matrix4.h"

namespace render::detail {

// Vertex block of `stipple_shader`, slot 0.
struct StippleVsParams {
  Matrix4 view_projection{};
};
static_assert(sizeof(StippleVsParams) == 64);

// Fragment block of `stipple_shader`, slot 1.
struct StippleFsParams {
  std::array<float, 4> color{};
  std::array<float, 4> options{};  // x: device pixels per logical pixel
};
static_assert(sizeof(StippleFsParams) == 32);

inline constexpr int kStippleVsParamsSlot = 0;
inline constexpr int kStippleFsParamsSlot = 1;

// Vertex input `position` (three floats) at location 0. The dot rows are counted from the target's bottom-left
// pixel, where fragment coordinates start.
[[nodiscard]] gfx::ShaderDesc StippleShaderDesc();

}  // namespace render::detail
