// Deciding whether and how a surface range casts into the shadow map.
#include "detail/ShadowCasting.h"

#include "detail/ViewDrawMaterial.h"

namespace render::detail {

// Leaves translucent ranges out of the shadow map and gives the others a caster, with a cutout map
// where the coverage has one.
std::optional<ShadowCaster> ShadowCasterOf(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                           const std::optional<std::array<float, 4>>& instance_color,
                                           const GpuMaterial* instance_material, bool physically_based) {
  const RangeCoverage coverage =
      ClassifyRangeCoverage(mesh, range, instance_color, instance_material, physically_based);
  if (coverage.translucent) return std::nullopt;
  ShadowCaster caster{.cutout_map = coverage.cutout_map};
  // Only an unpainted range with a cutout takes its texture size from the material; otherwise the
  // caster keeps its default.
  if (coverage.cutout_map && range.kind == drawing::kSurfaceUnpainted) {
    caster.instance_texture_size = coverage.material->texture_size;
  }
  return caster;
}

}  // namespace render::detail
