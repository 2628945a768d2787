// The renderer's record of the last uploaded scene: its instances, how they are batched for instanced drawing, and
// their world bounds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "detail/BakedChunk.h"
#include "detail/GpuMaterial.h"
#include "detail/GpuMesh.h"
#include "detail/OwnedBuffer.h"
#include "drawing/OverlayCommand.h"
#include "drawing/scene/RenderScene.h"
#include "foundation/camera/Camera.h"
#include "foundation/cgmath/BBox3.h"

namespace render::detail {

// Instances drawn together from one contiguous slice of the placement order. Every instance of a batch shares the
// mesh, translucency, hidden flag and clip planes, and its material draws alike (it may differ only in colour, which
// each placement carries), so the drawing code reads them from the representative.
struct DrawBatch {
  uint64_t mesh_index = 0;  // into the GPU mesh list
  uint64_t representative = 0;
  bool camera_facing = false;
  bool mirrored = false;  // negative determinant: the front-face winding flips
  uint64_t first_placement = 0;
  uint64_t placement_count = 0;
  friend bool operator==(const DrawBatch&, const DrawBatch&) = default;
};

struct UploadedScene;

// The last upload of the same model, whose unmoved placements lend their bounds.
struct PreviousUpload {
  const UploadedScene& scene;
  std::span<const std::shared_ptr<GpuMesh>> gpu_meshes;
};

// What the camera-facing placements were last built for.
struct FacingCache {
  camera::Camera camera;
  std::vector<uint64_t> active_path;
};

// Move-only: it owns its two placement buffers.
struct UploadedScene {
  drawing::ScenePlacements instances;
  // Entry for entry with instances; empty for an instance without a material.
  std::vector<std::shared_ptr<GpuMaterial>> instance_materials;
  std::optional<cgmath::BBox3<double>> bounds;
  drawing::RenderSceneStats stats;
  uint64_t model_serial = 0;
  uint64_t model_revision = 0;
  // Indexed by (hidden geometry included ? 1 : 0) + (hidden instances included ? 2 : 0).
  std::array<std::optional<cgmath::BBox3<double>>, 4> scene_boxes;
  std::vector<PlacementBounds> placement_bounds;  // entry for entry with instances
  bool any_camera_facing = false;
  drawing::OverlayCommands section_outline;
  drawing::OverlayCommands section_fill;
  drawing::OverlayCommands translucent_section_fill;
  std::vector<DrawBatch> draw_batches;
  std::vector<uint64_t> placement_order;  // instance indices, batch after batch
  // Placements before the first camera-facing batch: only these go into the shared placement buffer.
  uint64_t non_facing_placement_count = 0;
  OwnedBuffer placement_buffer;         // "model-instances": the non-facing placements in placement order
  OwnedBuffer facing_placement_buffer;  // the camera-facing placements, rebuilt by the view for its camera
  std::optional<FacingCache> facing_cache;
  // Entry for entry with draw batches: the chunks a baked batch draws while the frame lets it (see DrawsBaked).
  std::vector<BakedChunks> baked;

  // Fills draw batches, placement order and non-facing placement count from instances and instance materials.
  void BuildBatches();
  // Fills placement bounds and scene boxes. `gpu_meshes` is the new GPU mesh list, one per scene mesh. `previous`
  // lends its bounds only when it uploaded the same model.
  void BuildBounds(std::span<const std::shared_ptr<GpuMesh>> gpu_meshes, std::optional<PreviousUpload> previous);
};

}  // namespace render::detail
