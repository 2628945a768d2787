// The graphics vertex of model surfaces (buffer slot 0 of the surface and shadow pipelines) and its layouts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/PipelineDesc.h"

namespace render {

// Bit 0 of `appearance_mask`: the colour is the face's own material's, so an instance colour never replaces it.
inline constexpr uint32_t kAppearanceOwnMaterial = 1;

struct SurfaceVertex {
  std::array<float, 3> position{};  // model space
  std::array<float, 3> normal{};
  std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t appearance_mask = 0;
  // Projective texture coordinate (u q, v q, q); the shaders divide by the interpolated q.
  std::array<float, 3> uv{0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(SurfaceVertex) == 56, "the surface pipelines read 56-byte vertices");
static_assert(offsetof(SurfaceVertex, normal) == 12 && offsetof(SurfaceVertex, color) == 24 &&
              offsetof(SurfaceVertex, appearance_mask) == 40 && offsetof(SurfaceVertex, uv) == 44);

inline constexpr int kSurfaceVertexSlot = 0;
inline constexpr int kSurfaceVertexStride = sizeof(SurfaceVertex);

// Per-vertex slot 0 for `model_shader` and `pbr_shader`: position, normal, colour, appearance mask and uv at
// locations 0 to 4.
void AddSurfaceVertexLayout(gfx::PipelineDesc& desc);
// Per-vertex slot 0 for `shadow_shader`: position at location 0 and uv at location 1, read from the same vertices.
void AddShadowVertexLayout(gfx::PipelineDesc& desc);

}  // namespace render
