// The surface material made from a model material.
#include "drawing/scene/SurfaceMaterial.h"

#include "model/Material.h"

namespace drawing {

// The texture size is set only when there is a texture and otherwise keeps its default. Maps are
// filled by casting each index below kMaterialMapKindCount to its kind, so the kinds must be
// numbered from zero without gaps.
SurfaceMaterial MakeSurfaceMaterial(const model::Material& material) {
  SurfaceMaterial surface;
  surface.texture = material.GetTexture();
  if (surface.texture) surface.texture_size = {surface.texture->width, surface.texture->height};
  const model::MaterialFinish finish = material.GetFinish();
  surface.metallic = static_cast<float>(finish.metallic);
  surface.roughness = static_cast<float>(finish.roughness);
  for (uint32_t kind = 0; kind < model::kMaterialMapKindCount; ++kind) {
    surface.maps[kind] = material.GetMap(static_cast<model::MaterialMapKind>(kind));
  }
  return surface;
}

}  // namespace drawing
