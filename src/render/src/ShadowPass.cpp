// The sun's shadow map: rendered in its own pass, only when what it depends on changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "detail/RendererState.h"
#include "detail/ShadowCasting.h"
#include "detail/ShadowFit.h"
#include "detail/ShadowFrameKey.h"
#include "detail/ViewDrawFrame.h"
#include "detail/ViewDrawPlacements.h"
#include "gfx/BytesOf.h"
#include "gfx/Device.h"
#include "render/ModelUniforms.h"
#include "render/Renderer.h"

namespace render {

namespace {

using detail::RendererState;
using detail::UploadedScene;

constexpr int kLargestShadowMap = 4096;

// Made once, as large as the device allows up to 4096 texels a side, and kept until shutdown.
bool EnsureShadowMap(RendererState& state) {
  if (detail::IsUsable(state.shadow_map)) return true;
  detail::DestroyDepthMap(state.shadow_map);
  const int size = std::min(gfx::QueryLimits().max_image_size_2d, kLargestShadowMap);
  state.shadow_map = detail::MakeDepthMap(size, "shadow-map");
  state.shadow_map_size = size;
  if (detail::IsUsable(state.shadow_map)) return true;
  detail::DestroyDepthMap(state.shadow_map);
  return false;
}

// Applies the shadow pipeline a caster needs when it is not the one in use.
class ShadowPipelines {
 public:
  explicit ShadowPipelines(const RendererState& state) : state_(state) {}
  void Use(bool cutout, const ClipPlanes& clip_planes) {
    const gfx::Pipeline pipeline =
        !cutout && detail::ClipsNothing(clip_planes) ? state_.plain_shadow_pipeline : state_.shadow_pipeline;
    if (pipeline.id == applied_) return;
    gfx::ApplyPipeline(pipeline);
    applied_ = pipeline.id;
  }

 private:
  const RendererState& state_;
  uint32_t applied_ = 0;
};

// One caster's draw as set up, kept until it is known whether the next one continues it.
struct ShadowDraw {
  detail::VisibleBatch run;  // the batch's placements
  bool cutout = false;
  ClipPlanes clip_planes{};
  gfx::Bindings bindings;
  ShadowVsParams params;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

// Casts the shadow draws given, joining a draw to the one before when that draws the index range just before it
// alike: chunks side by side in one buffer cast in one call.
class ShadowDrawer {
 public:
  ShadowDrawer(const RendererState& state, const UploadedScene& scene) : pipelines_(state), scene_(scene) {}
  ShadowDrawer(const ShadowDrawer&) = delete;
  ShadowDrawer& operator=(const ShadowDrawer&) = delete;
  ~ShadowDrawer() { Flush(); }

  void Add(const ShadowDraw& draw) {
    if (pending_ && Continues(*pending_, draw)) {
      pending_->index_count += draw.index_count;
      return;
    }
    Flush();
    pending_ = draw;
  }

 private:
  [[nodiscard]] bool Continues(const ShadowDraw& before, const ShadowDraw& next) const {
    return before.first_index + before.index_count == next.first_index && before.cutout == next.cutout &&
           std::memcmp(&before.params, &next.params, sizeof before.params) == 0 &&
           detail::SameBindingsBesidesPlacements(before.bindings, next.bindings) &&
           detail::PlacesAlike(scene_, before.run, next.run);
  }

  void Flush() {
    if (!pending_) return;
    const ShadowDraw& draw = *pending_;
    pipelines_.Use(draw.cutout, draw.clip_planes);
    gfx::ApplyBindings(draw.bindings);
    gfx::ApplyUniforms(kVsParamsSlot, gfx::BytesOf(draw.params));
    gfx::Draw(static_cast<int>(draw.first_index), static_cast<int>(draw.index_count),
              static_cast<int>(draw.run.placement_count));
    pending_.reset();
  }

  ShadowPipelines pipelines_;
  const UploadedScene& scene_;
  std::optional<ShadowDraw> pending_;
};

void DrawShadowCasters(const RendererState& state, const UploadedScene& scene, const drawing::FrameSnapshot& frame,
                       const Matrix4& light_clip) {
  const bool physically_based = detail::IsPhysicallyBased(frame);
  ShadowDrawer drawer(state, scene);
  for (size_t index = 0; index < scene.draw_batches.size(); ++index) {
    const detail::DrawBatch& batch = scene.draw_batches[index];
    const drawing::SceneInstance& representative = scene.instances[batch.representative];
    // Hidden instances never cast, even while they are shown.
    if (representative.hidden) continue;
    if (batch.camera_facing && scene.facing_placement_buffer.IsNone()) continue;
    const detail::GpuMesh& mesh = *state.gpu_meshes[batch.mesh_index];
    if (mesh.surface_vertices.id == 0) continue;
    const detail::PlacementBinding placements = detail::PlacementBindingOf(scene, batch, batch.first_placement);
    const ClipPlanes clip_planes = detail::ClipPlanesOf(representative, frame);
    const detail::GpuMaterial* instance_material = scene.instance_materials[batch.representative].get();
    for (const drawing::SurfaceRange& range : mesh.ranges) {
      if (range.hidden) continue;
      const std::optional<detail::ShadowCaster> caster =
          detail::ShadowCasterOf(mesh, range, representative.color, instance_material, physically_based);
      if (!caster) continue;
      ShadowDraw draw{
          .run = {.batch = index, .first_placement = batch.first_placement, .placement_count = batch.placement_count},
          .cutout = caster->cutout_map != nullptr,
          .clip_planes = clip_planes,
          .params =
              MakeShadowVsParams(light_clip, clip_planes, caster->cutout_map != nullptr, caster->instance_texture_size),
          .first_index = range.first_index,
          .index_count = range.index_count};
      draw.bindings.vertex_buffers[0] = mesh.surface_vertices;
      draw.bindings.vertex_buffers[1] = placements.buffer;
      draw.bindings.vertex_buffer_offsets[1] = placements.offset;
      draw.bindings.index_buffer = mesh.indices;
      draw.bindings.textures[kCutoutMapSlot] = caster->cutout_map ? caster->cutout_map->view : state.white_view;
      draw.bindings.samplers[kCutoutSamplerSlot] =
          caster->cutout_map ? state.surface_sampler : state.placeholder_sampler;
      drawer.Add(draw);
    }
  }
}

void RenderShadowPass(const RendererState& state, const UploadedScene& scene, const drawing::FrameSnapshot& frame,
                      const Matrix4& light_clip) {
  gfx::PassDesc pass;
  pass.action.depth = {.load = gfx::LoadAction::kClear, .store = gfx::StoreAction::kStore, .clear_value = 1.0f};
  pass.attachments.depth_stencil = state.shadow_map.depth_view;
  pass.label = "shadow-map-pass";
  gfx::BeginPass(pass);
  DrawShadowCasters(state, scene, frame, light_clip);
  gfx::EndPass();
}

}  // namespace

void Renderer::RenderShadowMap(const drawing::FrameSnapshot& frame) {
  RendererState& state = *state_;
  if (!state.initialized || !state.uploaded_scene) return;
  UploadedScene& scene = *state.uploaded_scene;
  if (scene.model_serial != frame.model_serial || scene.model_revision != frame.model_revision) return;
  if (!frame.sun) return;
  detail::ShadowKey key = detail::MakeShadowKey(frame, scene.any_camera_facing);
  if (state.cached_shadow_key == key) return;

  detail::UpdateFacingPlacements(scene, frame);
  state.cached_shadow_key.reset();
  const std::optional<cgmath::BBox3<double>>& box = detail::SceneBoxOf(scene, frame);
  if (!box) return;  // nothing casts
  if (!EnsureShadowMap(state)) return;

  // OpenGL counts texture rows from the bottom, as the fit's v does: no flip.
  const detail::ShadowFit fit =
      detail::FitShadowLight(*box, frame.sun_direction, false, state.clip_depth_zero_to_one, state.shadow_map_size);
  state.shadow_texture_matrix = fit.texture_matrix;
  state.shadow_normal_offset = static_cast<float>(1.5 * fit.texel_world_size);
  RenderShadowPass(state, scene, frame, fit.light_clip);

  // Camera-facing casters left out for want of their buffer: render again next frame.
  const bool facing_missing =
      scene.facing_placement_buffer.IsNone() &&
      std::ranges::any_of(scene.draw_batches, [](const detail::DrawBatch& batch) { return batch.camera_facing; });
  if (!facing_missing) state.cached_shadow_key = std::move(key);
}

}  // namespace render
