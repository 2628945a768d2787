// Grouping an uploaded scene's placements into draw batches by mesh and what a draw reads of the material.
#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <unordered_map>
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
  uint64_t material = 0;  // 0 for none, else 1 + the ordinal of its draw-alike class
  bool translucent = false;
  uint64_t clip_plane_set = 0;  // ordinal among the distinct lists, by first appearance
  friend auto operator<=>(const DrawBatchKey&, const DrawBatchKey&) = default;
};

// Everything a draw reads of a material: its colour travels with each placement, so materials that differ only in
// colour draw alike and share a batch.
struct MaterialDrawKey {
  const GpuImage* surface_image = nullptr;
  std::array<const GpuImage*, model::kMaterialMapKindCount> maps{};
  float metallic = 0.0f;
  float roughness = 0.0f;
  double texture_width = 0.0;  // the texture size only scales what an image is sampled at
  double texture_height = 0.0;
  friend auto operator<=>(const MaterialDrawKey&, const MaterialDrawKey&) = default;
};

MaterialDrawKey DrawKeyOf(const GpuMaterial& material) {
  MaterialDrawKey key{
      .surface_image = material.surface_image.get(), .metallic = material.metallic, .roughness = material.roughness};
  for (size_t map = 0; map < key.maps.size(); ++map) key.maps[map] = material.maps[map].get();
  if (key.surface_image || std::ranges::any_of(key.maps, [](const GpuImage* image) { return image != nullptr; })) {
    key.texture_width = material.texture_size.width;
    key.texture_height = material.texture_size.height;
  }
  return key;
}

// Numbers the draw-alike classes of the materials it is shown, by first appearance.
class MaterialClasses {
 public:
  // 0 for no material.
  uint64_t Of(const GpuMaterial* material) {
    if (!material) return 0;
    const auto [known, added] = by_address_.try_emplace(material, 0);
    if (!added) return known->second;
    const auto [alike, new_class] = by_key_.try_emplace(DrawKeyOf(*material), by_key_.size() + 1);
    known->second = alike->second;
    return alike->second;
  }

 private:
  std::unordered_map<const GpuMaterial*, uint64_t> by_address_;
  std::map<MaterialDrawKey, uint64_t> by_key_;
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
  MaterialClasses material_classes;
  std::map<DrawBatchKey, std::vector<uint64_t>> groups;
  for (uint64_t index = 0; index < instances.size(); ++index) {
    const drawing::SceneInstance& instance = instances[index];
    const DrawBatchKey key{
        .camera_facing = instance.facing.has_value(),
        .mesh_index = instance.mesh_index,
        .hidden = instance.hidden,
        // A NaN determinant compares false, so it counts as not mirrored.
        .mirrored = instance.transform.Determinant() < 0.0,
        .material = material_classes.Of(instance_materials[index].get()),
        .translucent = instance.color.has_value() && (*instance.color)[3] < 0.999f,
        .clip_plane_set = DrawBatchClipPlaneSet(distinct_clip_planes, instance.clip_planes),
    };
    groups[key].push_back(index);
  }

  non_facing_placement_count = instances.size();
  for (auto& [key, members] : groups) {
    const drawing::ScenePaths& paths = instances.Paths();
    const auto path_order = [&](uint64_t a, uint64_t b) {
      return paths.Before(instances[a].path, paths, instances[b].path);
    };
    // The walk's order is mostly the paths' order already; checking it costs a pass, sorting it a pass per halving.
    if (!std::ranges::is_sorted(members, path_order)) std::ranges::sort(members, path_order);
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
