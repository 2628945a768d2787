// The uploaded images and finish values of one surface material.
#pragma once

#include <array>
#include <memory>

#include "detail/GpuImage.h"
#include "drawing/scene/SurfaceMaterial.h"
#include "model/MaterialMap.h"
#include "model/TexturePlacement.h"

namespace render::detail {

struct GpuMaterial {
  std::shared_ptr<GpuImage> surface_image;  // the texture, from the colour image cache
  // Indexed by model::MaterialMapKind, from the map image cache.
  std::array<std::shared_ptr<GpuImage>, model::kMaterialMapKindCount> maps;
  float metallic = 0.0f;
  float roughness = 0.7f;
  model::TextureSize texture_size;
};

[[nodiscard]] GpuMaterial MakeGpuMaterial(const drawing::SurfaceMaterial& material, GpuImageCache& map_images,
                                          GpuImageCache& colour_images);

}  // namespace render::detail
