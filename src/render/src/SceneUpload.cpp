// The scene upload: GPU meshes, instance materials, batches, placements and bounds of a render scene, made current
// together once all of them were made, so that a failed upload leaves the previous one in place. A scene that hands
// on the previous scene's placement list keeps the batches and placement buffer made for it.
#include <algorithm>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// Meshes uploaded together share buffers of at most this many surface vertices (some 15 MB).
constexpr size_t kSharedBufferVertices = size_t{1} << 18;

// The end of the new meshes from `first` on that share one set of buffers: at least one, and more while their
// vertices fit in kSharedBufferVertices and, when the scene gives keys, they are chunks of the same context. A mesh an
// edit replaced keeps its part of the buffers until most of them went (see ForgetSplitBuffers), which only chunks of
// one context, replaced a few at a time, and meshes readied together for one coming scene can afford. `keys` is
// entry for entry with the new meshes, or empty.
size_t SharedBufferEnd(std::span<const detail::MeshUploadRecords> records, std::span<const drawing::MeshKey> keys,
                       size_t first) {
  const auto shares = [&](size_t next) {
    return keys.empty() || (keys[first].chunk && keys[next].chunk && keys[next].context_id == keys[first].context_id);
  };
  size_t vertices = records[first].surface.size();
  size_t end = first + 1;
  while (end < records.size() && vertices + records[end].surface.size() <= kSharedBufferVertices && shares(end)) {
    vertices += records[end++].surface.size();
  }
  return end;
}

// Keeps out of `reuse` the scene's meshes whose shared buffers lost more than half of their meshes (and no preloaded
// mesh holds): uploaded again side by side, they let those buffers go at the end of the upload. Buffers that lost
// fewer are kept as they are, so that an edit of a chunk uploads that chunk alone, at the price of its old part
// staying until then.
void ForgetSplitBuffers(std::span<const std::shared_ptr<const drawing::MeshResource>> meshes,
                        std::span<const std::shared_ptr<detail::GpuMesh>> preloaded, SceneUploadMeshTable& reuse) {
  std::unordered_map<const detail::SharedMeshBuffers*, size_t> kept;
  std::unordered_set<const drawing::MeshResource*> sharing;
  for (const std::shared_ptr<const drawing::MeshResource>& mesh : meshes) {
    const auto found = reuse.find(mesh.get());
    if (found == reuse.end() || !found->second->buffers || found->second->buffers->mesh_count < 2) continue;
    // A mesh listed twice counts once.
    if (sharing.insert(mesh.get()).second) ++kept[found->second->buffers.get()];
  }
  for (const std::shared_ptr<detail::GpuMesh>& gpu_mesh : preloaded) kept.erase(gpu_mesh->buffers.get());
  for (const drawing::MeshResource* mesh : sharing) {
    const detail::SharedMeshBuffers* buffers = reuse.at(mesh)->buffers.get();
    if (const auto count = kept.find(buffers); count != kept.end() && 2 * count->second < buffers->mesh_count) {
      reuse.erase(mesh);
    }
  }
}

// The new GPU mesh list, entry for entry with the scene's meshes; meshes in `reuse` are not built again, and a mesh
// listed twice is built once. The new meshes' records are made side by side, a batch of as many meshes as the pool
// has threads at a time, the next batch made while this thread uploads the one before (see UploadRecordsAhead): a
// million-face context's records took half a second on one thread, and holding all of them at once would take
// hundreds of megabytes. Only new meshes make batches: waking the pool for a batch of kept ones cost a placed
// import's thousands of meshes a tenth of a second.
std::expected<std::vector<std::shared_ptr<detail::GpuMesh>>, drawing::SceneError> SceneUploadGpuMeshes(
    std::span<const std::shared_ptr<const drawing::MeshResource>> meshes, std::span<const drawing::MeshKey> keys,
    SceneUploadMeshTable& reuse, detail::RendererState& state) {
  std::vector<const std::shared_ptr<const drawing::MeshResource>*> missing;
  std::vector<const drawing::MeshResource*> missing_meshes;
  std::vector<drawing::MeshKey> missing_keys;
  const bool keyed = keys.size() == meshes.size();
  for (size_t index = 0; index < meshes.size(); ++index) {
    const std::shared_ptr<const drawing::MeshResource>& mesh = meshes[index];
    if (reuse.emplace(mesh.get(), nullptr).second) {
      missing.push_back(&mesh);
      missing_meshes.push_back(mesh.get());
      if (keyed) missing_keys.push_back(keys[index]);
    }
  }
  detail::UploadRecordsAhead ahead(missing_meshes, parallel::WorkerPool::Shared().WorkerCount() + 1);
  size_t next = 0;
  while (std::optional<std::vector<detail::MeshUploadRecords>> records = ahead.Next()) {
    const std::span<const drawing::MeshKey> batch_keys =
        missing_keys.empty() ? std::span<const drawing::MeshKey>{} : std::span(missing_keys).subspan(next);
    size_t first = 0;
    while (first < records->size()) {
      const size_t end = SharedBufferEnd(*records, batch_keys, first);
      std::vector<std::shared_ptr<const drawing::MeshResource>> group;
      for (size_t k = first; k < end; ++k) group.push_back(*missing[next + k]);
      auto made = detail::UploadGpuMeshes(
          group, state.map_images, state.colour_images,
          {std::make_move_iterator(records->begin() + first), std::make_move_iterator(records->begin() + end)});
      if (!made) return std::unexpected(std::move(made.error()));
      for (size_t k = 0; k < group.size(); ++k) reuse[group[k].get()] = std::move((*made)[k]);
      first = end;
    }
    next += records->size();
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
  ForgetSplitBuffers(scene.meshes, state.preloaded_meshes, reuse);
  auto gpu_meshes = SceneUploadGpuMeshes(scene.meshes, scene.mesh_keys, reuse, state);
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
  static_cast<void>(SceneUploadGpuMeshes(meshes, {}, reuse, state));
  for (const std::shared_ptr<const drawing::MeshResource>& mesh : meshes) {
    if (auto found = reuse.find(mesh.get()); found != reuse.end() && found->second) {
      state.preloaded_meshes.push_back(found->second);
    }
  }
}

}  // namespace render
