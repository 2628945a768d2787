// Issuing the surface draws of one view, each range with its sides, maps and placements.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "detail/ViewDrawFrame.h"
#include "detail/ViewDrawMaterial.h"
#include "detail/ViewDrawPasses.h"
#include "detail/ViewDrawPlacements.h"
#include "detail/ViewDrawSurfaces.h"
#include "gfx/BytesOf.h"
#include "gfx/Device.h"
#include "model/MaterialMap.h"
#include "render/ModelShaders.h"
#include "viewport/View.h"

namespace render::detail {

namespace {

// One draw: a range of a visible run's mesh, one side or both, with `placement_count` placements from `first_slot`.
struct SurfaceDrawCall {
  const VisibleBatch& visible;
  // Indexes the chunk's own ranges for a baked run, the mesh's ranges otherwise.
  size_t range = 0;
  int side = kBothSides;
  bool transparent = false;
  // A position in the scene's placement_order, not an instance number. Prepare ignores it for
  // baked runs.
  uint64_t first_slot = 0;
  uint64_t placement_count = 0;
};

// A uniform block's bytes, held in the draw: a frame prepares a draw for every range, and a heap block for each would
// cost a large model's frame thousands of allocations. Compared byte for byte: a draw continues another only when its
// uniforms are the same bytes.
template <size_t Capacity>
class UniformBytes {
 public:
  // Leaves the size at zero, which Issue takes to mean that there is no block to apply.
  UniformBytes() = default;
  template <typename Params>
  explicit UniformBytes(const Params& params) : size_(sizeof(Params)) {
    static_assert(sizeof(Params) <= Capacity);
    std::ranges::copy(gfx::BytesOf(params), bytes_.begin());
  }

  // Covers the bytes written, not the whole capacity. The span points into this object and ends
  // with it.
  [[nodiscard]] std::span<const std::byte> Bytes() const { return std::span(bytes_).first(size_); }
  friend bool operator==(const UniformBytes& a, const UniformBytes& b) {
    return std::ranges::equal(a.Bytes(), b.Bytes());
  }

 private:
  std::array<std::byte, Capacity> bytes_{};
  size_t size_ = 0;
};

using VertexUniforms = UniformBytes<std::max(sizeof(ModelVsParams), sizeof(PbrVsParams))>;
using FragmentUniforms = UniformBytes<sizeof(PbrFsParams)>;

// A draw as set up, kept until it is known whether the next one continues it.
struct PreparedSurfaceDraw {
  // Points at the run in the context's visible list, not at the call, which is gone by the time a
  // pending draw is issued. That list must not change while a draw is pending.
  const VisibleBatch* visible = nullptr;
  gfx::Pipeline pipeline;
  gfx::Bindings bindings;
  VertexUniforms vertex_uniforms;
  FragmentUniforms fragment_uniforms;  // physically based shading only
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  uint64_t placement_count = 0;
};

// Falls back when there is no material, no map of this kind or no view in it, so the slot gets a
// texture in each case.
gfx::View SurfaceMapView(const GpuMaterial* material, model::MaterialMapKind kind, gfx::View fallback) {
  if (!material) return fallback;
  const std::shared_ptr<GpuImage>& map = material->maps[static_cast<size_t>(kind)];
  return map && map->view.id != 0 ? map->view : fallback;
}

// Prepares draws and holds the latest one back until the next shows whether both can go out as
// one. The context and the light are held by reference and must outlive the drawer.
class SurfaceDrawer {
 public:
  SurfaceDrawer(const ViewDrawContext& context, const FrameLight& light, bool shadow_applies)
      : context_(context), light_(light), shadow_applies_(shadow_applies) {}

  // A copy would carry the same pending draw and issue it a second time when destroyed.
  SurfaceDrawer(const SurfaceDrawer&) = delete;
  SurfaceDrawer& operator=(const SurfaceDrawer&) = delete;
  // The last pending draw goes out here, so the drawer must end while the pass it draws into is
  // still open.
  ~SurfaceDrawer() { Flush(); }

  // Joins the draw to the one before when that draws the index range just before it alike; see PlacesAlike.
  void Add(const SurfaceDrawCall& call) {
    PreparedSurfaceDraw draw = Prepare(call);
    // A pending draw of indices 0 to 299 followed by one that starts at 300 with 120 indices
    // becomes a single draw of 420.
    if (pending_ && Continues(*pending_, draw)) {
      pending_->index_count += draw.index_count;
      return;
    }
    Flush();
    pending_ = std::move(draw);
  }

  // Issues the draw at once and unjoined. What is pending goes first, so the order of the calls is
  // kept.
  void Draw(const SurfaceDrawCall& call) {
    Flush();
    Issue(Prepare(call));
  }

  // Issues what was added so far.
  void Flush() {
    // The exchange empties pending_ before the draw is issued, so a second Flush, such as the
    // destructor's, does not repeat it.
    if (pending_) Issue(*std::exchange(pending_, std::nullopt));
  }

 private:
  const ViewDrawContext& context_;
  const FrameLight& light_;
  bool shadow_applies_;
  // The pipeline this drawer applied last, which lets Issue skip applying it again. That holds as
  // long as nothing else applies a pipeline between its draws.
  gfx::Pipeline last_pipeline_;
  std::optional<PreparedSurfaceDraw> pending_;

  // The placement offset may differ, since PlacesAlike proves that the records behind both offsets
  // match. That walk over all placements comes last, after the cheaper tests. It refuses baked and
  // camera-facing runs, so their ranges are drawn one by one, even neighbours in the same run.
  [[nodiscard]] bool Continues(const PreparedSurfaceDraw& before, const PreparedSurfaceDraw& next) const {
    return before.pipeline.id == next.pipeline.id && before.first_index + before.index_count == next.first_index &&
           before.placement_count == next.placement_count && before.vertex_uniforms == next.vertex_uniforms &&
           before.fragment_uniforms == next.fragment_uniforms &&
           SameBindingsBesidesPlacements(before.bindings, next.bindings) &&
           PlacesAlike(context_.scene, *before.visible, *next.visible);
  }

  void Issue(const PreparedSurfaceDraw& draw) {
    if (draw.pipeline.id != last_pipeline_.id) {
      gfx::ApplyPipeline(draw.pipeline);
      last_pipeline_ = draw.pipeline;
    }
    gfx::ApplyBindings(draw.bindings);
    gfx::ApplyUniforms(kVsParamsSlot, draw.vertex_uniforms.Bytes());
    // The block is empty unless shading is physically based.
    if (!draw.fragment_uniforms.Bytes().empty()) gfx::ApplyUniforms(kPbrFsParamsSlot, draw.fragment_uniforms.Bytes());
    gfx::Draw(static_cast<int>(draw.first_index), static_cast<int>(draw.index_count),
              static_cast<int>(draw.placement_count));
  }

  // Gathers what the draw needs without touching the device's state, so a prepared draw can still
  // be joined to the pending one. Material, clip planes and the hidden flag come from the batch's
  // representative and hold for the run's other placements too.
  [[nodiscard]] PreparedSurfaceDraw Prepare(const SurfaceDrawCall& call) const {
    const RendererState& state = context_.state;
    const UploadedScene& scene = context_.scene;
    const DrawBatch& batch = scene.draw_batches[call.visible.batch];
    const GpuMesh& mesh = *state.gpu_meshes[batch.mesh_index];
    const BakedChunk* baked = call.visible.baked;
    // A baked chunk has its own vertices and indices, so its ranges must be looked up in the
    // chunk; the mesh's index positions would not fit them.
    const drawing::SurfaceRange& range = baked ? baked->ranges[call.range] : mesh.ranges[call.range];
    const drawing::SceneInstance& representative = scene.instances[batch.representative];
    const GpuMaterial* instance_material = scene.instance_materials[batch.representative].get();
    const GpuMaterial* material = DrawnRangeMaterial(mesh, range, instance_material);
    const bool physically_based = IsPhysicallyBased(context_.frame);
    const bool textured = material && material->surface_image && material->surface_image->view.id != 0;
    const ClipPlanes clip_planes = ClipPlanesOf(representative, context_.frame);

    // The first match wins: physically based shading comes before the plain shaders, and the
    // general model shader takes what neither plain one can draw.
    const SurfacePipelines& pipelines =
        physically_based                                               ? state.pbr_pipelines
        : UsesPlainModelShader(textured, shadow_applies_, clip_planes) ? state.plain_model_pipelines
        : UsesSunlitPlainModelShader(textured, clip_planes)            ? state.sunlit_plain_model_pipelines
                                                                       : state.model_pipelines;
    PreparedSurfaceDraw prepared{
        .visible = &call.visible,
        .pipeline = pipelines[SurfacePipelineIndex(call.transparent, call.side, batch.mirrored)],
        .first_index = range.first_index,
        .index_count = range.index_count,
        .placement_count = call.placement_count};

    const PlacementBinding placements =
        baked ? PlacementBinding{baked->placement.Get()} : PlacementBindingOf(scene, batch, call.first_slot);
    gfx::Bindings& bindings = prepared.bindings;
    bindings.vertex_buffers[0] = baked ? baked->surface_vertices.Get() : mesh.surface_vertices;
    bindings.vertex_buffers[1] = placements.buffer;
    bindings.vertex_buffer_offsets[1] = placements.offset;
    bindings.index_buffer = baked ? baked->indices.Get() : mesh.indices;
    bindings.textures[kSurfaceImageSlot] = textured ? material->surface_image->view : state.white_view;
    // Without shadows the slot still gets a texture, the fallback map.
    bindings.textures[kShadowMapSlot] =
        shadow_applies_ ? state.shadow_map.texture_view : state.fallback_shadow_map.texture_view;
    bindings.samplers[kShadowSamplerSlot] = state.shadow_sampler;
    // Other shading leaves these four slots unset, which is why SamplesAnImage does not look at
    // them then.
    if (physically_based) {
      bindings.textures[kMetallicMapSlot] =
          SurfaceMapView(material, model::MaterialMapKind::kMetallic, state.white_view);
      bindings.textures[kRoughnessMapSlot] =
          SurfaceMapView(material, model::MaterialMapKind::kRoughness, state.white_view);
      bindings.textures[kNormalMapSlot] =
          SurfaceMapView(material, model::MaterialMapKind::kNormal, state.flat_normal_view);
      bindings.textures[kOpacityMapSlot] = SurfaceMapView(material, model::MaterialMapKind::kOpacity, state.white_view);
    }
    // Has to follow the texture assignments above, because the choice of sampler reads the slots
    // just filled.
    bindings.samplers[kSurfaceSamplerSlot] =
        SamplesAnImage(bindings, physically_based) ? state.surface_sampler : state.placeholder_sampler;

    // Either flag is enough to draw as hidden: the representative's or the range's own.
    SurfaceDraw draw{
        .view_projection = context_.view.view_projection,
        .hidden = representative.hidden || range.hidden,
        .context_fade = call.visible.context_fade,
        .pixel_scale = context_.frame.pixel_scale,
        .xray = context_.frame.face_style == viewport::kFaceStyleXray,
        .clip_planes = clip_planes,
    };
    // The same condition under which DrawnRangeMaterial picks the instance's material, so the
    // texture size belongs to the image that is bound.
    if (range.kind == drawing::kSurfaceUnpainted && instance_material) {
      draw.instance_texture_size = instance_material->texture_size;
    }
    if (shadow_applies_) {
      draw.shadow = ShadowLookup{.texture_matrix = state.shadow_texture_matrix,
                                 .normal_offset = state.shadow_normal_offset,
                                 .map_size = state.shadow_map_size};
    }
    if (physically_based) {
      prepared.vertex_uniforms = VertexUniforms(MakePbrVsParams(draw, light_));
      PbrMaterialInputs inputs;
      // Without a material the inputs keep their defaults. With one, a missing or unusable map is
      // passed on as null.
      if (material) {
        inputs.finish = std::array<float, 2>{material->metallic, material->roughness};
        for (size_t map = 0; map < inputs.maps.size(); ++map) inputs.maps[map] = UsableImage(material->maps[map]);
      }
      prepared.fragment_uniforms = FragmentUniforms(MakePbrFsParams(context_.view.eye, light_, inputs));
    } else {
      // The fragment block stays empty on this path, and Issue then skips it.
      prepared.vertex_uniforms = VertexUniforms(MakeModelVsParams(draw, light_));
    }
    return prepared;
  }

  // Whether a slot read through the surface sampler holds a real image rather than a one-texel placeholder.
  [[nodiscard]] bool SamplesAnImage(const gfx::Bindings& bindings, bool physically_based) const {
    const RendererState& state = context_.state;
    const auto is_image = [&](int slot) {
      const uint32_t id = bindings.textures[static_cast<size_t>(slot)].id;
      return id != state.white_view.id && id != state.flat_normal_view.id;
    };
    if (is_image(kSurfaceImageSlot)) return true;
    if (!physically_based) return false;
    return std::ranges::any_of(std::array{kMetallicMapSlot, kRoughnessMapSlot, kNormalMapSlot, kOpacityMapSlot},
                               is_image);
  }
};

}  // namespace

void DrawSurfaces(const ViewDrawContext& context, const FrameLight& light, bool shadow_applies) {
  // The entries name their runs by position in the context's visible list, so front_sides_only
  // below is filled in that same order.
  const SurfaceEntries entries = CollectSurfaceEntries(context.scene, context.state.gpu_meshes, context.visible,
                                                       context.effective, context.frame, context.view.eye);
  // Worked out once per run, because a run has an opaque entry for each of its opaque ranges and
  // the answer is the same for them all.
  std::vector<bool> front_sides_only;
  front_sides_only.reserve(context.visible.size());
  for (const VisibleBatch& visible : context.visible) {
    const GpuMesh& mesh = *context.state.gpu_meshes[context.scene.draw_batches[visible.batch].mesh_index];
    front_sides_only.push_back(
        ShowsNoBackFaces(context.scene, mesh, visible, context.frame, context.view.view_projection));
  }
  SurfaceDrawer drawer(context, light, shadow_applies);
  for (const OpaqueEntry& entry : entries.opaque) {
    const VisibleBatch& visible = context.visible[entry.visible_batch];
    // Opaque ranges draw all the run's placements at once and go through Add, so neighbouring
    // index ranges can be joined.
    drawer.Add({.visible = visible,
                .range = entry.range,
                .side = front_sides_only[entry.visible_batch] ? kFrontSide : kBothSides,
                .first_slot = visible.first_placement,
                .placement_count = visible.placement_count});
  }
  // Transparent entries are drawn one placement at a time in the order they were collected, since
  // blending depends on order. The first Draw flushes the pending opaque draw, so every opaque
  // surface is issued before them.
  for (const TransparentEntry& entry : entries.transparent) {
    drawer.Draw({.visible = context.visible[entry.visible_batch],
                 .range = entry.range,
                 .side = entry.side,
                 .transparent = true,
                 .first_slot = entry.placement_slot,
                 .placement_count = 1});
  }
}

}  // namespace render::detail
