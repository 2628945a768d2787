// Which material a surface range draws with, and whether that material lets light through: the rules the view's
// blending and the shadow map's casting share.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "detail/GpuImage.h"
#include "detail/GpuMaterial.h"
#include "detail/GpuMesh.h"
#include "drawing/scene/MeshResource.h"

namespace render::detail {

// An instance colour below this opacity makes the surfaces that take it translucent.
[[nodiscard]] bool IsTranslucentInstanceColor(const std::optional<std::array<float, 4>>& color);

// The image, when it exists and has a texture view the device still holds.
[[nodiscard]] const GpuImage* UsableImage(const std::shared_ptr<GpuImage>& image);

// The mesh's material at the range's index; none for a negative or out-of-range index.
[[nodiscard]] const GpuMaterial* MeshRangeMaterial(const GpuMesh& mesh, const drawing::SurfaceRange& range);

// The material a draw binds: the instance's for a range that takes it, when the instance has one, else the mesh's.
[[nodiscard]] const GpuMaterial* DrawnRangeMaterial(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                                    const GpuMaterial* instance_material);

// How a range lets light through.
struct RangeCoverage {
  bool translucent = false;  // blended, and casting no shadow
  // The range's material, for the texture scale of a range that takes its instance's material.
  const GpuMaterial* material = nullptr;
  // Physically based shading only: an opacity map that is not uniformly opaque white, which cuts holes.
  const GpuImage* cutout_map = nullptr;
};

// `instance_color` and `instance_material` are those of the batch's representative instance.
[[nodiscard]] RangeCoverage ClassifyRangeCoverage(const GpuMesh& mesh, const drawing::SurfaceRange& range,
                                                  const std::optional<std::array<float, 4>>& instance_color,
                                                  const GpuMaterial* instance_material, bool physically_based);

}  // namespace render::detail
