// Binding a batch's placement records, rebuilding camera-facing ones, and a placement's clip planes.
#include "detail/ViewDrawPlacements.h"

#include <cstring>
#include <span>
#include <type_traits>

#include "detail/ViewDrawFacing.h"
#include "detail/ViewDrawPath.h"
#include "gfx/Device.h"
#include "render/PlacementInstance.h"

namespace render::detail {

// Camera-facing records live in their own buffer, which starts at slot non_facing_placement_count.
// With 10 non-facing slots, facing slot 12 is the third record, at twice the stride. A facing
// batch's slot must not be below that count, or the subtraction wraps.
PlacementBinding PlacementBindingOf(const UploadedScene& scene, const DrawBatch& batch, uint64_t first_slot) {
  if (batch.camera_facing) {
    return {scene.facing_placement_buffer.Get(),
            static_cast<int>((first_slot - scene.non_facing_placement_count) * kPlacementInstanceStride)};
  }
  return {scene.placement_buffer.Get(), static_cast<int>(first_slot * kPlacementInstanceStride)};
}

// True when drawing one run with the other's placement records gives the same picture, which lets
// two draws share one set of records. Baked and camera-facing runs are ruled out at once, since
// their records lie in other buffers.
bool PlacesAlike(const UploadedScene& scene, const VisibleBatch& a, const VisibleBatch& b) {
  const DrawBatch& batch_a = scene.draw_batches[a.batch];
  const DrawBatch& batch_b = scene.draw_batches[b.batch];
  if (a.baked || b.baked || batch_a.camera_facing || batch_b.camera_facing) return false;
  if (a.context_fade != b.context_fade || a.placement_count != b.placement_count) return false;
  // Placements are compared pairwise in slot order and without tolerance, because a joined draw
  // uses the first run's records for both.
  for (uint64_t k = 0; k < a.placement_count; ++k) {
    const uint64_t index_a = scene.placement_order[a.first_placement + k];
    const uint64_t index_b = scene.placement_order[b.first_placement + k];
    const drawing::SceneInstance& instance_a = scene.instances[index_a];
    const drawing::SceneInstance& instance_b = scene.instances[index_b];
    if (instance_a.transform.ToArray() != instance_b.transform.ToArray() || instance_a.color != instance_b.color ||
        instance_a.hidden != instance_b.hidden || instance_a.clip_planes != instance_b.clip_planes ||
        scene.instance_materials[index_a] != scene.instance_materials[index_b]) {
      return false;
    }
  }
  return true;
}

// Both arguments are copies, so clearing the placement offset leaves the caller's bindings alone.
// The placement buffer itself is still compared.
bool SameBindingsBesidesPlacements(gfx::Bindings a, gfx::Bindings b) {
  // Padding bytes could differ between equal values and make the memcmp fail, so a type with
  // padding must not compile here.
  static_assert(std::has_unique_object_representations_v<gfx::Bindings>, "compared byte for byte");
  a.vertex_buffer_offsets[1] = 0;
  b.vertex_buffer_offsets[1] = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void UpdateFacingPlacements(UploadedScene& scene, const drawing::FrameSnapshot& frame) {
  if (scene.placement_order.size() <= scene.non_facing_placement_count) return;
  if (IsFacingCacheCurrent(scene, frame)) return;
  const std::vector<PlacementInstance> records = MakeFacingPlacements(scene, frame);
  // The old buffer goes before the new one is made, so after a failure the scene holds no facing
  // buffer and CollectVisibleBatches skips the camera-facing batches.
  scene.facing_placement_buffer.Reset();
  const gfx::Buffer buffer = gfx::MakeBuffer({.usage = gfx::BufferUsage::kVertex,
                                              .data = std::as_bytes(std::span(records)),
                                              .label = "model-facing-instances"});
  if (!gfx::IsUsable(buffer)) {
    gfx::Destroy(buffer);
    // With the cache gone, the next call does not take the records for current and tries again.
    scene.facing_cache.reset();
    return;
  }
  scene.facing_placement_buffer.Reset(buffer);
  // Set only once the new buffer is in place, so a filled cache describes the records that buffer
  // holds.
  scene.facing_cache = FacingCache{.camera = frame.camera, .active_path = ActivePathIds(frame)};
}

std::vector<cgmath::Plane3<double>> SectionPlanesOf(const drawing::SceneInstance& instance) {
  std::vector<cgmath::Plane3<double>> planes;
  planes.reserve(instance.clip_planes.size());
  for (const drawing::ClipPlane& plane : instance.clip_planes) planes.push_back({plane.point, plane.normal});
  return planes;
}

ClipPlanes ClipPlanesOf(const drawing::SceneInstance& instance, const drawing::FrameSnapshot& frame) {
  ClipPlanes planes{};
  FillClipPlanes(planes, SectionPlanesOf(instance), frame);
  return planes;
}

}  // namespace render::detail
