// The renderer's implementation record: its GPU objects, caches, sub-renderers and the last upload.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "detail/DepthMap.h"
#include "detail/GpuImage.h"
#include "detail/GpuMesh.h"
#include "detail/ShadowKey.h"
#include "detail/UploadedScene.h"
#include "gfx/Handles.h"
#include "render/ClipPlanes.h"
#include "render/LineRenderer.h"
#include "render/Matrix4.h"
#include "render/OverlayRenderer.h"
#include "render/SkyAxesRenderer.h"
#include "render/ViewConstants.h"

namespace render::detail {

// The surface pipelines' index: 6 x blended + 2 x sides drawn (0 front, 1 back, 2 both) + (clockwise winding).
inline constexpr int kSurfacePipelineSides = 3;
inline constexpr int kSurfacePipelineCount = 2 * kSurfacePipelineSides * 2;
using SurfacePipelines = std::array<gfx::Pipeline, kSurfacePipelineCount>;

[[nodiscard]] constexpr int SurfacePipelineIndex(bool blended, int sides, bool clockwise) {
  return 2 * (kSurfacePipelineSides * static_cast<int>(blended) + sides) + static_cast<int>(clockwise);
}

// Whether no section plane cuts a draw with these planes.
[[nodiscard]] constexpr bool ClipsNothing(const ClipPlanes& clip_planes) {
  constexpr std::array<float, 4> kNoPlane{};
  return std::ranges::all_of(clip_planes, [&](const auto& plane) { return plane == kNoPlane; });
}

// Whether a model-shaded surface can take the sunlit plain model shader, which reads neither image nor clip planes.
[[nodiscard]] constexpr bool UsesSunlitPlainModelShader(bool textured, const ClipPlanes& clip_planes) {
  return !textured && ClipsNothing(clip_planes);
}

// Whether a model-shaded surface can take the plain model shader, which reads neither image, shadow map nor clip
// planes.
[[nodiscard]] constexpr bool UsesPlainModelShader(bool textured, bool shadow_lookup, const ClipPlanes& clip_planes) {
  return !shadow_lookup && UsesSunlitPlainModelShader(textured, clip_planes);
}

struct RendererState {
  bool initialized = false;
  bool clip_depth_zero_to_one = ClipDepthZeroToOne();
  SkyAxesRenderer sky_axes;
  gfx::Shader model_shader;
  gfx::Image white_image;
  gfx::View white_view;  // the default for every colour or map slot
  gfx::Sampler surface_sampler;
  // For the one-texel placeholders: filtering one texel needs neither mipmaps nor anisotropy, which software
  // rasterisers would still pay for per fragment.
  gfx::Sampler placeholder_sampler;
  SurfacePipelines model_pipelines{};
  // For surfaces with no image, no shadow lookup and no section cut (see UsesPlainModelShader).
  gfx::Shader plain_model_shader;
  SurfacePipelines plain_model_pipelines{};
  // For surfaces with no image and no section cut under the shadow map (see UsesSunlitPlainModelShader).
  gfx::Shader sunlit_plain_model_shader;
  SurfacePipelines sunlit_plain_model_pipelines{};
  gfx::Shader pbr_shader;
  SurfacePipelines pbr_pipelines{};
  gfx::Image flat_normal_image;
  gfx::View flat_normal_view;          // the default normal map
  GpuImageCache map_images{true};      // metallic, roughness, normal and opacity maps
  GpuImageCache colour_images{false};  // surface (base colour) images
  gfx::Shader shadow_shader;
  gfx::Pipeline shadow_pipeline;
  // For casters with no cutout map and no section cut.
  gfx::Shader plain_shadow_shader;
  gfx::Pipeline plain_shadow_pipeline;
  gfx::Sampler shadow_sampler;
  // Never rendered into: it fills the shadow slot whenever no shadow map applies.
  DepthMap fallback_shadow_map;
  DepthMap shadow_map;  // made by the first shadow pass that needs it
  int32_t shadow_map_size = 0;
  std::optional<ShadowKey> cached_shadow_key;
  Matrix4 shadow_texture_matrix = kIdentityMatrix;  // world to shadow-map (u, v, depth)
  float shadow_normal_offset = 0.0f;                // receivers move along their normal by this before the lookup
  LineRenderer lines;
  OverlayRenderer overlays;
  // Indexed by the render scene's mesh index.
  std::vector<std::shared_ptr<GpuMesh>> gpu_meshes;
  // Built ahead for a coming scene (see Renderer::PreloadMeshes).
  std::vector<std::shared_ptr<GpuMesh>> preloaded_meshes;
  std::optional<UploadedScene> uploaded_scene;
};

}  // namespace render::detail
