// The scene upload: GPU meshes, instance materials, batches, placements and bounds of a render scene, made current
// together once all of them were made, so that a failed upload leaves the previous one in place. A scene that hands
// on the previous scene's placement list keeps the batches and placement buffer made for it.
#include <algorithm>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "detail/BakePlacements.h"
#include "detail/RendererState.h"
#include "detail/SceneUploadBuffers.h"
#include "detail/SceneUploadInstances.h"
#include "detail/SceneUploadMesh.h"
#include "detail/SceneUploadSections.h"
#include "detail/UploadRecordsAhead.h"
#include "foundation/parallel/WorkerPool.h"
#include "gfx/Device.h"
#include "render/Renderer.h"

namespace render {

namespace {

// GPU meshes by the address of the mesh they were built from; the GPU mesh keeps that mesh alive.
using SceneUploadMeshTable = std::unordered_map<const drawing::MeshResource*, std::shared_ptr<detail::GpuMesh>>;

std::unexpected<drawing::SceneError> SceneUploadFailure(std::string message) {
  return std::unexpected(drawing::SceneError{.code = drawing::SceneError::kRenderer, .message = std::move(message)});
}

// The new GPU mesh list, entry for entry with the scene's meshes; meshes in `reuse` are not built again, and a mesh
// listed twice is built once. The new meshes' records are made side by side, a batch of as many meshes as the pool
// has threads at a time, the next batch made while this thread uploads the one before (see UploadRecordsAhead): a
// million-face context's records took half a second on one thread, and holding all of them at once would take
// hundreds of megabytes. Only new meshes make batches: waking the pool for a batch of kept ones cost a placed
// import's thousands of meshes a tenth of a second.
std::expected<std::vector<std::shared_ptr<detail::GpuMesh>>, drawing::SceneError> SceneUploadGpuMeshes(
    std::span<const std::shared_ptr<const drawing::MeshResource>> meshes, SceneUploadMeshTable& reuse,
    detail::RendererState& state) {
  std::vector<const std::shared_ptr<const drawing::MeshResource>*> missing;
  std::vector<const drawing::MeshResource*> missing_meshes;
  for (const std::shared_ptr<const drawing::MeshResource>& mesh : meshes) {
    if (reuse.emplace(mesh.get(), nullptr).second) {
      missing.push_back(&mesh);
      missing_meshes.push_back(mesh.get());
    }
  }
  detail::UploadRecordsAhead ahead(missing_meshes, parallel::WorkerPool::Shared().WorkerCount() + 1);
  size_t next = 0;
  while (std::optional<std::vector<detail::MeshUploadRecords>> records = ahead.Next()) {
    for (detail::MeshUploadRecords& mesh_records : *records) {
      const std::shared_ptr<const drawing::MeshResource>& mesh = *missing[next++];
      auto made = detail::UploadGpuMesh(mesh, state.map_images, state.colour_images, std::move(mesh_records));
      if (!made) return std::unexpected(std::move(made.error()));
      reuse[mesh.get()] = std::move(*made);
    }
  }
  std::vector<std::shared_ptr<detail::GpuMesh>> gpu_meshes;
  gpu_meshes.reserve(meshes.size());
  for (const std::shared_ptr<const drawing::MeshResource>& mesh : meshes) gpu_meshes.push_back(reuse[mesh.get()]);
  return gpu_meshes;
}

// The batches, materials and placement buffer of the previous upload, which hold for a scene with the same
// placement list: its placements, their materials and mesh indices are the same.
void SceneUploadTakePlacements(detail::UploadedScene& uploaded, detail::UploadedScene& previous) {
  uploaded.instance_materials = std::move(previous.instance_materials);
  uploaded.draw_batches = std::move(previous.draw_batches);
  uploaded.placement_order = std::move(previous.placement_order);
  uploaded.non_facing_placement_count = previous.non_facing_placement_count;
  uploaded.placement_buffer = std::move(previous.placement_buffer);
  uploaded.any_camera_facing = previous.any_camera_facing;
}

}  // namespace

std::expected<void, drawing::SceneError> Renderer::UploadScene(const drawing::RenderScene& scene) {
  detail::RendererState& state = *state_;
  if (!state.initialized) return SceneUploadFailure("renderer is not initialized");

  // Declared first so that it goes last: the previous upload's GPU meshes that this scene dropped are destroyed
  // only after the purge below has seen their images still in use.
  SceneUploadMeshTable reuse;
  const bool same_model = state.uploaded_scene && state.uploaded_scene->model_serial == scene.model_serial;
  if (same_model) {
    for (const std::shared_ptr<detail::GpuMesh>& gpu_mesh : state.gpu_meshes)
      reuse.emplace(gpu_mesh->mesh.get(), gpu_mesh);
  }
  // A preloaded GPU mesh depends only on its mesh, whichever model the mesh came from.
  for (const std::shared_ptr<detail::GpuMesh>& gpu_mesh : state.preloaded_meshes)
    reuse.emplace(gpu_mesh->mesh.get(), gpu_mesh);
  auto gpu_meshes = SceneUploadGpuMeshes(scene.meshes, reuse, state);
  if (!gpu_meshes) return std::unexpected(std::move(gpu_meshes.error()));

  detail::UploadedScene uploaded;
  uploaded.instances = scene.instances;
  uploaded.bounds = scene.bounds;
  uploaded.stats = scene.stats;
  uploaded.model_serial = scene.model_serial;
  uploaded.model_revision = scene.model_revision;

  detail::SectionCommands sections = detail::BuildSectionCommands(scene.section_cut_lines, scene.section_cut_fill);
  uploaded.section_outline = std::move(sections.outline);
  uploaded.section_fill = std::move(sections.fill);
  uploaded.translucent_section_fill = std::move(sections.translucent_fill);

  const bool same_placements = same_model && uploaded.instances.SharesListWith(state.uploaded_scene->instances);
  if (!same_placements) {
    uploaded.any_camera_facing = std::ranges::any_of(
        uploaded.instances, [](const drawing::SceneInstance& instance) { return instance.facing.has_value(); });
    uploaded.instance_materials =
        detail::MakeInstanceMaterials(uploaded.instances, state.map_images, state.colour_images);
    uploaded.BuildBatches();
    if (uploaded.non_facing_placement_count > 0) {
      const std::vector<PlacementInstance> records = detail::MakePlacementRecords(
          uploaded.instances, uploaded.placement_order, uploaded.non_facing_placement_count);
      uploaded.placement_buffer.Reset(gfx::MakeBuffer(
          {.usage = gfx::BufferUsage::kVertex, .data = std::as_bytes(std::span(records)), .label = "model-instances"}));
      if (!gfx::IsUsable(uploaded.placement_buffer.Get())) {
        return SceneUploadFailure("failed to upload the model's placements");
      }
    }
  }

  std::optional<detail::PreviousUpload> previous;
  if (same_model) previous.emplace(*state.uploaded_scene, state.gpu_meshes);
  uploaded.BuildBounds(*gpu_meshes, previous);
  // Nothing below fails, so the previous upload can give up what this one keeps.
  if (same_placements) SceneUploadTakePlacements(uploaded, *state.uploaded_scene);
  std::vector<detail::BakedChunks> previous_baked;
  if (state.uploaded_scene) previous_baked = std::move(state.uploaded_scene->baked);
  uploaded.baked = detail::BakeDrawBatches(uploaded, *gpu_meshes, previous_baked, same_placements);

  state.gpu_meshes = std::move(*gpu_meshes);
  state.uploaded_scene = std::move(uploaded);
  state.map_images.Purge();
  state.colour_images.Purge();
  state.cached_shadow_key.reset();
  return {};
}

void Renderer::PreloadMeshes(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes) {
  detail::RendererState& state = *state_;
  state.preloaded_meshes.clear();
  if (!state.initialized || meshes.empty()) return;
  SceneUploadMeshTable reuse;
  for (const std::shared_ptr<detail::GpuMesh>& gpu_mesh : state.gpu_meshes)
    reuse.emplace(gpu_mesh->mesh.get(), gpu_mesh);
  // A failure keeps the meshes made before it; the scene's upload tries the rest again.
  static_cast<void>(SceneUploadGpuMeshes(meshes, reuse, state));
  for (const std::shared_ptr<const drawing::MeshResource>& mesh : meshes) {
    if (auto found = reuse.find(mesh.get()); found != reuse.end() && found->second) {
      state.preloaded_meshes.push_back(found->second);
    }
  }
}

}  // namespace render
