// Turning camera-facing instances toward the frame's camera and making their placement records.
#include "detail/ViewDrawFacing.h"

#include "detail/ViewDrawPath.h"
#include "foundation/camera/FaceCameraTransform.h"

namespace render::detail {

// An instance with no facing data keeps its stored transform. So does one whose path shares its
// first facing path_length ids with the active path: it holds still while being edited instead of
// turning with the camera.
cgmath::Affine3<double> EffectiveInstanceTransform(const drawing::SceneInstance& instance,
                                                   const drawing::ScenePaths& paths,
                                                   const drawing::FrameSnapshot& frame,
                                                   std::span<const uint64_t> active_path) {
  if (!instance.facing || paths.SharesLeadingIds(instance.path, active_path, instance.facing->path_length)) {
    return instance.transform;
  }
  return camera::FaceCameraTransform(instance.facing->frame, frame.camera).Compose(instance.transform);
}

std::vector<cgmath::Affine3<double>> ComputeEffectiveTransforms(const UploadedScene& scene,
                                                                const drawing::FrameSnapshot& frame) {
  // An empty result stands for "nothing faces the camera", which spares copying every transform;
  // EffectiveTransformOf reads it that way.
  if (!scene.any_camera_facing) return {};
  const std::vector<uint64_t> active_path = ActivePathIds(frame);
  std::vector<cgmath::Affine3<double>> effective;
  effective.reserve(scene.instances.size());
  for (const drawing::SceneInstance& instance : scene.instances) {
    // Instances that do not face the camera get an entry too, so the vector can be indexed by
    // instance number.
    effective.push_back(EffectiveInstanceTransform(instance, scene.instances.Paths(), frame, active_path));
  }
  return effective;
}

// The reference points into the scene or into `effective`, so it must not outlive either.
const cgmath::Affine3<double>& EffectiveTransformOf(const UploadedScene& scene,
                                                    const std::vector<cgmath::Affine3<double>>& effective,
                                                    uint64_t instance) {
  return effective.empty() ? scene.instances[instance].transform : effective[instance];
}

// The camera and the active path are what EffectiveInstanceTransform takes from a frame, so
// records made for an equal pair can be reused.
bool IsFacingCacheCurrent(const UploadedScene& scene, const drawing::FrameSnapshot& frame) {
  return scene.facing_cache && scene.facing_cache->camera == frame.camera &&
         scene.facing_cache->active_path == ActivePathIds(frame);
}

std::vector<PlacementInstance> MakeFacingPlacements(const UploadedScene& scene, const drawing::FrameSnapshot& frame) {
  const std::vector<uint64_t> active_path = ActivePathIds(frame);
  std::vector<PlacementInstance> records;
  // The sizes are unsigned: without this test a smaller slot count would wrap the subtraction into
  // a huge reservation.
  if (scene.placement_order.size() > scene.non_facing_placement_count) {
    records.reserve(scene.placement_order.size() - scene.non_facing_placement_count);
  }
  // Record 0 belongs to the first slot after the non-facing ones. With 10 non-facing slots out of
  // 13, slots 10 to 12 become records 0 to 2, and PlacementBindingOf subtracts the same count.
  for (uint64_t slot = scene.non_facing_placement_count; slot < scene.placement_order.size(); ++slot) {
    const drawing::SceneInstance& instance = scene.instances[scene.placement_order[slot]];
    records.push_back(MakePlacementInstance(
        EffectiveInstanceTransform(instance, scene.instances.Paths(), frame, active_path), instance.color));
  }
  return records;
}

}  // namespace render::detail
