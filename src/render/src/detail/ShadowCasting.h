// Whether and how a surface range casts into the shadow map.
#pragma once

#include <array>
#include <optional>

#include "detail/GpuImage.h"
#include "detail/GpuMaterial.h"
#include "detail/GpuMesh.h"
#include "drawing/scene/MeshResource.h"
#include "model/TexturePlacement.h"

namespace render::detail {

struct ShadowCaster {
  // The opacity map whose holes the cast keeps; none casts the whole range.
  const GpuImage* cutout_map = nullptr;
  // Set for a cut-out range that takes its instance's material, whose texture coordinates are laid out for a texture
  // of size 1.
  std::optional<model::TextureSize> instance_texture_size;
};

// None when light passes through the range: translucent, a texture with transparent pixels, or an instance colour
// below full opacity on a range that takes it. `instance_color` and `instance_material` are those of the batch's
// representative instance. Hidden ranges are the caller's to skip.
[[nodiscard]] std::optional<ShadowCaster> ShadowCasterOf(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                                         const std::optional<std::array<float, 4>>& instance_color,
                                                         const GpuMaterial* instance_material, bool physically_based);

}  // namespace render::detail
