// The renderer's implementation record: its GPU objects, caches, sub-renderers and the last upload.
#pragma once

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
#include "render/LineRenderer.h"
#include "render/Matrix4.h"
#include "render/OverlayRenderer.h"
#include "render/SkyAxesRenderer.h"
#include "render/ViewConstants.h"

namespace render::detail {

// The surface pipelines' index: 4 x blended + 2 x (front faces culled) + (clockwise winding).
inline constexpr int kSurfacePipelineCount = 8;
using SurfacePipelines = std::array<gfx::Pipeline, kSurfacePipelineCount>;

[[nodiscard]] constexpr int SurfacePipelineIndex(bool blended, bool front_faces_culled, bool clockwise) {
  return 4 * static_cast<int>(blended) + 2 * static_cast<int>(front_faces_culled) + static_cast<int>(clockwise);
}

struct RendererState {
  bool initialized = false;
  bool clip_depth_zero_to_one = ClipDepthZeroToOne();
  SkyAxesRenderer sky_axes;
  gfx::Shader model_shader;
  gfx::Image white_image;
  gfx::View white_view;  // the default for every colour or map slot
  gfx::Sampler surface_sampler;
  SurfacePipelines model_pipelines{};
  gfx::Shader pbr_shader;
  SurfacePipelines pbr_pipelines{};
  gfx::Image flat_normal_image;
  gfx::View flat_normal_view;          // the default normal map
  GpuImageCache map_images{true};      // metallic, roughness, normal and opacity maps
  GpuImageCache colour_images{false};  // surface (base colour) images
  gfx::Shader shadow_shader;
  gfx::Pipeline shadow_pipeline;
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
  std::optional<UploadedScene> uploaded_scene;
};

}  // namespace render::detail
