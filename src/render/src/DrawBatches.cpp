#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include "detail/UploadedScene.h"

namespace render::detail {

namespace {

// Compared field by field in this order; camera-facing first puts every camera-facing batch last.
struct DrawBatchKey {
  bool camera_facing = false;
  uint64_t mesh_index = 0;
  bool hidden = false;
  bool mirrored = false;
  uintptr_t material = 0;  // address of the GPU material; 0 for none
  bool translucent = false;
  uint64_t clip_plane_set = 0;  // ordinal among the distinct lists, by first appearance
  friend auto operator<=>(const DrawBatchKey&, const DrawBatchKey&) = default;
};

uint64_t DrawBatchClipPlaneSet(std::vector<const std::vector<drawing::ClipPlane>*>& distinct,
                               const std::vector<drawing::ClipPlane>& planes) {
  for (size_t set = 0; set < distinct.size(); ++set) {
    if (*distinct[set] == planes) return set;
  }
  distinct.push_back(&planes);
  return distinct.size() - 1;
}

}  // namespace

void UploadedScene::BuildBatches() {
  std::vector<const std::vector<drawing::ClipPlane>*> distinct_clip_planes;
  std::map<DrawBatchKey, std::vector<uint64_t>> groups;
  for (uint64_t index = 0; index < instances.size(); ++index) {
    const drawing::SceneInstance& instance = instances[index];
    const DrawBatchKey key{
        .camera_facing = instance.facing.has_value(),
        .mesh_index = instance.mesh_index,
        .hidden = instance.hidden,
        // A NaN determinant compares false, so it counts as not mirrored.
        .mirrored = instance.transform.Determinant() < 0.0,
        .material = reinterpret_cast<uintptr_t>(instance_materials[index].get()),
        .translucent = instance.color.has_value() && (*instance.color)[3] < 0.999f,
        .clip_plane_set = DrawBatchClipPlaneSet(distinct_clip_planes, instance.clip_planes),
    };
    groups[key].push_back(index);
  }

  non_facing_placement_count = instances.size();
  for (auto& [key, members] : groups) {
    std::ranges::sort(members, [this](uint64_t a, uint64_t b) {
      return std::ranges::lexicographical_compare(instances.PathOf(instances[a]), instances.PathOf(instances[b]));
    });
    if (key.camera_facing && non_facing_placement_count == instances.size()) {
      non_facing_placement_count = placement_order.size();
    }
    draw_batches.push_back({.mesh_index = key.mesh_index,
                            .representative = members.front(),
                            .camera_facing = key.camera_facing,
                            .mirrored = key.mirrored,
                            .first_placement = placement_order.size(),
                            .placement_count = members.size()});
    placement_order.insert(placement_order.end(), members.begin(), members.end());
  }
}

}  // namespace render::detail
