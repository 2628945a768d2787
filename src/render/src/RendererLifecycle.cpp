// Creating the renderer's pipelines, default images and shadow resources, and releasing them at shutdown.
#include <cstddef>
#include <string>
#include <utility>

#include "detail/RendererState.h"
#include "gfx/Device.h"
#include "render/ModelShaders.h"
#include "render/PlacementInstance.h"
#include "render/Renderer.h"
#include "render/SurfaceVertex.h"

namespace render {
namespace {

using detail::RendererState;

std::unexpected<drawing::SceneError> RendererFailure(std::string message) {
  return std::unexpected(drawing::SceneError{.code = drawing::SceneError::kRenderer, .message = std::move(message)});
}

gfx::Image MakeOneTexelImage(const std::array<uint8_t, 4>& texel) {
  return gfx::MakeImage({.width = 1, .height = 1, .levels = {std::as_bytes(std::span(texel))}});
}

// Shared by both shadow shaders. It writes depth only, into a single-sampled map. Culling is off
// so that a surface casts a shadow whichever way it faces, and the positive bias moves stored
// depths away from the light, which keeps lit surfaces from shadowing themselves.
gfx::PipelineDesc ShadowPipelineDesc(gfx::Shader shader) {
  gfx::PipelineDesc desc{.shader = shader,
                         .index_type = gfx::IndexType::kUInt32,
                         .cull_mode = gfx::CullMode::kNone,
                         .depth = {.compare = gfx::CompareFunc::kLessEqual,
                                   .write_enabled = true,
                                   .bias = 2.0f,
                                   .bias_slope_scale = 2.5f,
                                   .format = gfx::PixelFormat::kDepth},
                         .color_count = 0,
                         .sample_count = 1,
                         .label = "shadow-map-pipeline"};
  AddShadowVertexLayout(desc);
  AddPlacementInstanceLayout(desc, 1, kShadowPlacementLocation, -1, -1);
  return desc;
}

// The side a surface pipeline draws, as its culling: front sides cull back faces, back sides cull front faces, and
// a draw of both sides culls nothing.
gfx::CullMode SurfaceCullMode(int sides) {
  // Indexed by side, so the order must match the numbering that MakeSurfacePipelines derives from
  // its index.
  constexpr std::array<gfx::CullMode, detail::kSurfacePipelineSides> kCulled{
      gfx::CullMode::kBack, gfx::CullMode::kFront, gfx::CullMode::kNone};
  return kCulled[static_cast<size_t>(sides)];
}

// The surface pipelines of one shader differ in blending (which also turns depth writes off), the sides drawn and
// the front-face winding.
bool MakeSurfacePipelines(gfx::Shader shader, int sample_count, detail::SurfacePipelines& pipelines) {
  // The index packs three choices: the lowest bit is the winding, then comes the side, then
  // blending. With three sides, index 9 is blended (9 / 6 = 1), culls front faces (9 / 2 % 3 = 1)
  // and winds clockwise (9 is odd). Code that picks a pipeline must compute the same index.
  for (int index = 0; index < detail::kSurfacePipelineCount; ++index) {
    const bool blended = index / (2 * detail::kSurfacePipelineSides) != 0;
    // Depth runs the other way from the shadow map here: a greater value is nearer. The negative
    // bias therefore pushes surfaces slightly away from the viewer, so that unbiased geometry at
    // the same depth comes out in front.
    gfx::PipelineDesc desc{
        .shader = shader,
        .index_type = gfx::IndexType::kUInt32,
        .cull_mode = SurfaceCullMode(index / 2 % detail::kSurfacePipelineSides),
        .face_winding = index % 2 != 0 ? gfx::FaceWinding::kClockwise : gfx::FaceWinding::kCounterClockwise,
        .depth = {.compare = gfx::CompareFunc::kGreaterEqual,
                  .write_enabled = !blended,
                  .bias = -1.0f,
                  .bias_slope_scale = -2.0f},
        .color = {.blend = blended ? gfx::kAlphaBlending : gfx::BlendState{}},
        .sample_count = sample_count,
        .label = "model-surface-pipeline"};
    AddSurfaceVertexLayout(desc);
    AddPlacementInstanceLayout(desc, 1, kSurfacePlacementLocation, kSurfaceNormalAxesLocation,
                               kSurfaceInstanceColorLocation);
    pipelines[index] = gfx::MakePipeline(desc);
    // Stops at the first failure and leaves the pipelines made so far in the array, for Shutdown
    // to destroy.
    if (!gfx::IsUsable(pipelines[index])) return false;
  }
  return true;
}

void DestroySurfacePipelines(detail::SurfacePipelines& pipelines) {
  for (gfx::Pipeline pipeline : pipelines) gfx::Destroy(pipeline);
  // Clearing the ids lets this run again on the same array without destroying anything twice.
  pipelines = {};
}

}  // namespace

Renderer::Renderer() : state_(std::make_unique<RendererState>()) {}

Renderer::~Renderer() {
  Shutdown();
}

// Builds everything or nothing: each failure releases what was made, so a later call starts
// afresh. Once initialized, a further call succeeds without doing anything, even with another
// sample count; changing that takes a Shutdown first.
std::expected<void, drawing::SceneError> Renderer::Initialize(int sample_count) {
  RendererState& s = *state_;
  if (s.initialized) return {};
  // Set before the line pipelines are made, since they take it as an argument.
  s.clip_depth_zero_to_one = ClipDepthZeroToOne();

  s.model_shader = gfx::MakeShader(ModelShaderDesc());
  if (!gfx::IsUsable(s.model_shader)) {
    // Nothing else exists yet, so the shader id alone is released, without a full Shutdown.
    gfx::Destroy(std::exchange(s.model_shader, {}));
    return RendererFailure("failed to create the model shader");
  }
  // From here on a failure may leave any part of the state filled, and Shutdown copes with that
  // because unset ids are 0.
  const auto fail = [this](std::string message) {
    Shutdown();
    return RendererFailure(std::move(message));
  };

  // A single opaque white texel, also lent to the overlays below.
  s.white_image = MakeOneTexelImage({255, 255, 255, 255});
  s.white_view = gfx::MakeView({.image = s.white_image});
  s.surface_sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear,
                                        .mag_filter = gfx::Filter::kLinear,
                                        .mipmap_filter = gfx::MipmapFilter::kLinear,
                                        .max_anisotropy = 8});
  s.placeholder_sampler = gfx::MakeSampler({.label = "placeholder-sampler"});
  if (!gfx::IsUsable(s.white_image) || !gfx::IsUsable(s.white_view) || !gfx::IsUsable(s.surface_sampler) ||
      !gfx::IsUsable(s.placeholder_sampler)) {
    return fail("failed to create the texture sampler");
  }

  // These are all made first and checked together below, so one message covers any of them
  // failing.
  s.shadow_shader = gfx::MakeShader(ShadowShaderDesc());
  s.shadow_pipeline = gfx::MakePipeline(ShadowPipelineDesc(s.shadow_shader));
  s.plain_shadow_shader = gfx::MakeShader(PlainShadowShaderDesc());
  s.plain_shadow_pipeline = gfx::MakePipeline(ShadowPipelineDesc(s.plain_shadow_shader));
  // The sampler compares instead of returning depth. Linear filtering then blends the results of
  // neighbouring texels, which softens shadow edges, and clamping keeps lookups past the border
  // from wrapping to the opposite side.
  s.shadow_sampler = gfx::MakeSampler({.min_filter = gfx::Filter::kLinear,
                                       .mag_filter = gfx::Filter::kLinear,
                                       .wrap_u = gfx::Wrap::kClampToEdge,
                                       .wrap_v = gfx::Wrap::kClampToEdge,
                                       .compare = gfx::CompareFunc::kLessEqual,
                                       .label = "shadow-map-sampler"});
  // A map of size 1 that can be bound where no real shadow map is; the overlays receive its view.
  s.fallback_shadow_map = detail::MakeDepthMap(1, "fallback-shadow-map");
  if (!gfx::IsUsable(s.shadow_shader) || !gfx::IsUsable(s.shadow_pipeline) || !gfx::IsUsable(s.plain_shadow_shader) ||
      !gfx::IsUsable(s.plain_shadow_pipeline) || !gfx::IsUsable(s.shadow_sampler) ||
      !detail::IsUsable(s.fallback_shadow_map)) {
    return fail("failed to create the shadow map resources");
  }

  s.plain_model_shader = gfx::MakeShader(PlainModelShaderDesc());
  s.sunlit_plain_model_shader = gfx::MakeShader(SunlitPlainModelShaderDesc());
  // The checks run left to right and stop at the first failure, so no pipelines are made from an
  // unusable shader.
  if (!gfx::IsUsable(s.plain_model_shader) || !gfx::IsUsable(s.sunlit_plain_model_shader) ||
      !MakeSurfacePipelines(s.model_shader, sample_count, s.model_pipelines) ||
      !MakeSurfacePipelines(s.plain_model_shader, sample_count, s.plain_model_pipelines) ||
      !MakeSurfacePipelines(s.sunlit_plain_model_shader, sample_count, s.sunlit_plain_model_pipelines)) {
    return fail("failed to create a model render pipeline");
  }

  s.pbr_shader = gfx::MakeShader(PbrShaderDesc());
  // In the usual normal map encoding this texel is the unbent normal: 128 decodes to about 0 and
  // 255 to 1, giving (0, 0, 1).
  s.flat_normal_image = MakeOneTexelImage({128, 128, 255, 255});
  s.flat_normal_view = gfx::MakeView({.image = s.flat_normal_image});
  if (!gfx::IsUsable(s.pbr_shader) || !gfx::IsUsable(s.flat_normal_view) ||
      !MakeSurfacePipelines(s.pbr_shader, sample_count, s.pbr_pipelines)) {
    return fail("failed to create the physically based pipelines");
  }

  // `sub` carries the first error along, and each later step runs only while there is none. The
  // overlays borrow the model shader, white view, samplers and fallback shadow map, so those must
  // exist by now.
  std::expected<void, drawing::SceneError> sub = s.lines.Create(sample_count, s.clip_depth_zero_to_one);
  if (sub) {
    sub = s.overlays.Create(s.model_shader, sample_count, s.white_view, s.placeholder_sampler,
                            s.fallback_shadow_map.texture_view, s.shadow_sampler);
  }
  if (sub) sub = s.sky_axes.Create(sample_count);
  if (!sub) {
    // Unlike `fail`, this hands back the part's own error rather than a new message.
    Shutdown();
    return sub;
  }
  // Set last, because UploadScene and PreloadMeshes take it to mean that every resource is there.
  s.initialized = true;
  return {};
}

// Every destroy is safe for 0, for stale ids and after the device is gone, so nothing here checks the device.
void Renderer::Shutdown() {
  // The destructor comes through here too, as do failed calls of Initialize, so this must work on
  // empty, partly filled and already released state.
  if (!state_) return;
  RendererState& s = *state_;
  // The scene and GPU meshes go before the image caches, since their materials were made with
  // images from those caches.
  s.uploaded_scene.reset();
  s.gpu_meshes.clear();
  s.preloaded_meshes.clear();
  s.map_images.Clear();
  s.colour_images.Clear();
  // These parts go before the shared resources that the overlays were given.
  s.sky_axes.Destroy();
  s.overlays.Destroy();
  s.lines.Destroy();
  // Exchanging each id for an empty one as it is destroyed means a repeated Shutdown finds nothing
  // left to release.
  gfx::Destroy(std::exchange(s.white_view, {}));
  gfx::Destroy(std::exchange(s.white_image, {}));
  gfx::Destroy(std::exchange(s.surface_sampler, {}));
  gfx::Destroy(std::exchange(s.placeholder_sampler, {}));
  detail::DestroyDepthMap(s.shadow_map);
  // The size and key describe the map just destroyed; left in place, they could make a later frame
  // take a missing map for a current one.
  s.shadow_map_size = 0;
  s.cached_shadow_key.reset();
  detail::DestroyDepthMap(s.fallback_shadow_map);
  gfx::Destroy(std::exchange(s.shadow_sampler, {}));
  gfx::Destroy(std::exchange(s.shadow_pipeline, {}));
  gfx::Destroy(std::exchange(s.shadow_shader, {}));
  gfx::Destroy(std::exchange(s.plain_shadow_pipeline, {}));
  gfx::Destroy(std::exchange(s.plain_shadow_shader, {}));
  // For each shader, the pipelines built from it go first.
  DestroySurfacePipelines(s.model_pipelines);
  DestroySurfacePipelines(s.plain_model_pipelines);
  gfx::Destroy(std::exchange(s.plain_model_shader, {}));
  DestroySurfacePipelines(s.sunlit_plain_model_pipelines);
  gfx::Destroy(std::exchange(s.sunlit_plain_model_shader, {}));
  DestroySurfacePipelines(s.pbr_pipelines);
  gfx::Destroy(std::exchange(s.pbr_shader, {}));
  gfx::Destroy(std::exchange(s.flat_normal_view, {}));
  gfx::Destroy(std::exchange(s.flat_normal_image, {}));
  gfx::Destroy(std::exchange(s.model_shader, {}));
  // Lets Initialize build everything again.
  s.initialized = false;
}

}  // namespace render
