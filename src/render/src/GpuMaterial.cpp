// Making a surface material's GPU record from its uploaded images and finish values.
#include "detail/GpuMaterial.h"

namespace render::detail {

GpuMaterial MakeGpuMaterial(const drawing::SurfaceMaterial& material, GpuImageCache& map_images,
                            GpuImageCache& colour_images) {
  GpuMaterial result;
  result.surface_image = colour_images.Acquire(material.texture);
  for (size_t kind = 0; kind < result.maps.size(); ++kind) result.maps[kind] = map_images.Acquire(material.maps[kind]);
  result.metallic = material.metallic;
  result.roughness = material.roughness;
  result.texture_size = material.texture_size;
  return result;
}

}  // namespace render::detail
