// The three programs that draw the model (standard shading, physically based shading, shadow-map depth), their
// uniform blocks as the GPU reads them (std140) and their texture and sampler slots.
#pragma once

#include <array>
#include <cstddef>

#include "gfx/ShaderDesc.h"
#include "render/ClipPlanes.h"
#include "render/Matrix4.h"

namespace render {

using Vec4 = std::array<float, 4>;

// Vertex block of `model_shader`, slot 0.
struct ModelVsParams {
  Matrix4 view_projection{};  // world to clip
  Vec4 options{};             // (0, lighting: 0 unlit, 1 lit, 2 lit with the hidden pattern, 0, fade)
  Vec4 reveal_params{};       // (pixel scale, x-ray transparency, 0, 0)
  Vec4 light_direction{};     // toward the light, w 0
  Vec4 texture_scale{};       // xy
  ClipPlanes clip_planes{};
  Matrix4 shadow_matrix{};  // world to shadow-map (u, v, depth)
  Vec4 shadow_params{};     // (map applies, normal offset, texel size, sun lighting)
};
static_assert(sizeof(ModelVsParams) == 272);
static_assert(offsetof(ModelVsParams, options) == 64 && offsetof(ModelVsParams, reveal_params) == 80 &&
              offsetof(ModelVsParams, light_direction) == 96 && offsetof(ModelVsParams, texture_scale) == 112 &&
              offsetof(ModelVsParams, clip_planes) == 128 && offsetof(ModelVsParams, shadow_matrix) == 192 &&
              offsetof(ModelVsParams, shadow_params) == 256);

// Vertex block of `pbr_shader`, slot 0: the model block without the light direction.
struct PbrVsParams {
  Matrix4 view_projection{};
  Vec4 options{};
  Vec4 reveal_params{};
  Vec4 texture_scale{};
  ClipPlanes clip_planes{};
  Matrix4 shadow_matrix{};
  Vec4 shadow_params{};
};
static_assert(sizeof(PbrVsParams) == 256);
static_assert(offsetof(PbrVsParams, options) == 64 && offsetof(PbrVsParams, reveal_params) == 80 &&
              offsetof(PbrVsParams, texture_scale) == 96 && offsetof(PbrVsParams, clip_planes) == 112 &&
              offsetof(PbrVsParams, shadow_matrix) == 176 && offsetof(PbrVsParams, shadow_params) == 240);

// Fragment block of `pbr_shader`, slot 1.
struct PbrFsParams {
  Vec4 eye{};              // camera position, w 1
  Vec4 light_direction{};  // toward the light, w sun lighting (not read by the shader)
  Vec4 light_color{};      // w 1
  Vec4 finish{};           // (metallic, roughness, 0, 0)
  Vec4 maps{};             // 1 where the material has a metallic, roughness, normal, opacity map
  Vec4 sky_zenith{};
  Vec4 sky_horizon{};
  Vec4 ground{};
  Vec4 tone{};  // (exposure, 0, 0, 0)
};
static_assert(sizeof(PbrFsParams) == 144);
static_assert(offsetof(PbrFsParams, finish) == 48 && offsetof(PbrFsParams, maps) == 64 &&
              offsetof(PbrFsParams, tone) == 128);

// Vertex block of `shadow_shader`, slot 0.
struct ShadowVsParams {
  Matrix4 light_view_projection{};  // world to light clip space
  ClipPlanes clip_planes{};
  Vec4 texture_scale{};  // xy scale of texture coordinates, z 1 while the cutout test is on
};
static_assert(sizeof(ShadowVsParams) == 144);
static_assert(offsetof(ShadowVsParams, clip_planes) == 64 && offsetof(ShadowVsParams, texture_scale) == 128);

inline constexpr int kVsParamsSlot = 0;
inline constexpr int kPbrFsParamsSlot = 1;

// Texture slots of the surface programs; the material maps read through the surface sampler.
inline constexpr int kSurfaceImageSlot = 0;
inline constexpr int kShadowMapSlot = 1;
inline constexpr int kMetallicMapSlot = 2;
inline constexpr int kRoughnessMapSlot = 3;
inline constexpr int kNormalMapSlot = 4;
inline constexpr int kOpacityMapSlot = 5;
inline constexpr int kSurfaceSamplerSlot = 0;
inline constexpr int kShadowSamplerSlot = 1;  // a comparison sampler
// `shadow_shader` reads its cutout map at texture and sampler slot 0.
inline constexpr int kCutoutMapSlot = 0;
inline constexpr int kCutoutSamplerSlot = 0;

// Vertex inputs of the surface programs: the surface vertex at locations 0 to 4 (render/SurfaceVertex.h), the
// placement instance at 5 (placement), 9 (normal axes) and 12 (instance colour).
inline constexpr int kSurfacePlacementLocation = 5;
inline constexpr int kSurfaceNormalAxesLocation = 9;
inline constexpr int kSurfaceInstanceColorLocation = 12;
// `shadow_shader` reads position and uv at 0 and 1, the placement from 2.
inline constexpr int kShadowPlacementLocation = 2;

// The surface programs count the cells of the hidden-geometry pattern from the target's bottom-left pixel, where
// fragment coordinates start.
[[nodiscard]] gfx::ShaderDesc ModelShaderDesc();
// `model_shader` for surfaces with no image, no shadow lookup and no section cut: the same pixels from fewer
// values passed to each fragment.
[[nodiscard]] gfx::ShaderDesc PlainModelShaderDesc();
// `model_shader` for surfaces with no image and no section cut that look up the shadow map.
[[nodiscard]] gfx::ShaderDesc SunlitPlainModelShaderDesc();
[[nodiscard]] gfx::ShaderDesc PbrShaderDesc();
[[nodiscard]] gfx::ShaderDesc ShadowShaderDesc();
// `shadow_shader` for casters with no cutout and no section cut: the same depths with nothing passed to fragments.
[[nodiscard]] gfx::ShaderDesc PlainShadowShaderDesc();

}  // namespace render
