// What an upload makes per instance: the GPU materials the instances inherit and their placement records.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "detail/GpuImage.h"
#include "detail/GpuMaterial.h"
#include "drawing/scene/RenderScene.h"
#include "render/PlacementInstance.h"

namespace render::detail {

// One entry per instance, empty for an instance without a material. Instances that share a surface material object
// share one GPU material.
[[nodiscard]] std::vector<std::shared_ptr<GpuMaterial>> MakeInstanceMaterials(
    std::span<const drawing::SceneInstance> instances, GpuImageCache& map_images, GpuImageCache& colour_images);

// The records of the first `count` entries of `placement_order`, in that order. Expects every entry to index
// `instances`.
[[nodiscard]] std::vector<PlacementInstance> MakePlacementRecords(std::span<const drawing::SceneInstance> instances,
                                                                  std::span<const uint64_t> placement_order,
                                                                  uint64_t count);

}  // namespace render::detail
