// Choosing the material a surface range draws with and whether it lets light through.
#include "detail/ViewDrawMaterial.h"

#include "gfx/Device.h"
#include "model/MaterialMap.h"

namespace render::detail {

// No colour counts as opaque, and so does an alpha from 0.999 up; 0.998 is translucent.
bool IsTranslucentInstanceColor(const std::optional<std::array<float, 4>>& color) {
  return color && (*color)[3] < 0.999f;
}

// Folds a missing image and one whose view is unusable into null, so callers test one pointer. The
// image stays owned by the shared pointer passed in.
const GpuImage* UsableImage(const std::shared_ptr<GpuImage>& image) {
  if (!image || !gfx::IsUsable(image->view)) return nullptr;
  return image.get();
}

// Null when the index is negative or past the end: with three materials, 0 to 2 are valid and -1
// or 3 give null.
const GpuMaterial* MeshRangeMaterial(const GpuMesh& mesh, const drawing::SurfaceRange& range) {
  if (range.material_index < 0 || static_cast<size_t>(range.material_index) >= mesh.materials.size()) return nullptr;
  return &mesh.materials[static_cast<size_t>(range.material_index)];
}

const GpuMaterial* DrawnRangeMaterial(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                      const GpuMaterial* instance_material) {
  if (range.kind == drawing::kSurfaceUnpainted && instance_material) return instance_material;
  return MeshRangeMaterial(mesh, range);
}

// The first test that matches decides: the range's kind, the instance colour's alpha, the surface
// image's pixels, then the opacity map.
RangeCoverage ClassifyRangeCoverage(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                    const std::optional<std::array<float, 4>>& instance_color,
                                    const GpuMaterial* instance_material, bool physically_based) {
  if (range.kind == drawing::kSurfaceTranslucent) return {.translucent = true};
  const GpuMaterial* material = nullptr;
  if (range.kind == drawing::kSurfaceUnpainted) {
    // The instance colour is consulted for unpainted ranges only; other ranges take their material
    // from the mesh.
    if (IsTranslucentInstanceColor(instance_color)) return {.translucent = true};
    material = instance_material;
  } else {
    material = MeshRangeMaterial(mesh, range);
  }
  if (!material) return {};
  const GpuImage* surface = UsableImage(material->surface_image);
  // Transparent pixels are tested before the opacity map, so a material with both is translucent
  // and gets no cutout map.
  if (surface && surface->has_transparent_pixels) return {.translucent = true, .material = material};
  // Other shading ignores the opacity map, and the same range then counts as plain opaque.
  if (physically_based) {
    const GpuImage* opacity = UsableImage(material->maps[static_cast<size_t>(model::MaterialMapKind::kOpacity)]);
    if (opacity && opacity->has_cutout) return {.material = material, .cutout_map = opacity};
  }
  return {.material = material};
}

}  // namespace render::detail
