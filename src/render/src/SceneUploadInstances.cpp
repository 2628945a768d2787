// Making the GPU materials the instances inherit and their placement records.
#include "detail/SceneUploadInstances.h"

#include <unordered_map>

namespace render::detail {

// Converts each distinct material object once and hands the same GPU material to the instances
// that point to it, while placements become records in a given drawing order. Materials are
// matched by address, so equal ones in separate objects are converted separately. The materials
// line up with the instances, null where an instance has none; placement record k instead belongs
// to instance placement_order[k].
std::vector<std::shared_ptr<GpuMaterial>> MakeInstanceMaterials(std::span<const drawing::SceneInstance> instances,
                                                                GpuImageCache& map_images,
                                                                GpuImageCache& colour_images) {
  std::unordered_map<const drawing::SurfaceMaterial*, std::shared_ptr<GpuMaterial>> by_material;
  std::vector<std::shared_ptr<GpuMaterial>> result;
  result.reserve(instances.size());
  for (const drawing::SceneInstance& instance : instances) {
    if (!instance.material) {
      result.emplace_back();
      continue;
    }
    // A reference into the map, so filling it below also serves later instances.
    std::shared_ptr<GpuMaterial>& shared = by_material[instance.material.get()];
    if (!shared) shared = std::make_shared<GpuMaterial>(MakeGpuMaterial(*instance.material, map_images, colour_images));
    result.push_back(shared);
  }
  return result;
}

// The order must hold at least count entries.
std::vector<PlacementInstance> MakePlacementRecords(std::span<const drawing::SceneInstance> instances,
                                                    std::span<const uint64_t> placement_order, uint64_t count) {
  std::vector<PlacementInstance> records;
  records.reserve(count);
  for (uint64_t index : placement_order.first(count)) {
    records.push_back(MakePlacementInstance(instances[index].transform, instances[index].color));
  }
  return records;
}

}  // namespace render::detail
