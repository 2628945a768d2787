// The 128-byte per-instance record that places a mesh (or the overlay geometry) in the world, and its vertex layout.
#pragma once

#include <array>
#include <optional>

#include "foundation/cgmath/Affine3.h"
#include "gfx/PipelineDesc.h"
#include "render/Matrix4.h"

namespace render {

struct PlacementInstance {
  Matrix4 placement{};
  // The columns of the inverse-transpose of the placement's linear part. The first column's fourth float is 1 when
  // the instance carries its own colour; the other fourth floats are 0.
  std::array<std::array<float, 4>, 3> normal_axes{};
  std::array<float, 4> color{};  // all 0 without an instance colour
};
static_assert(sizeof(PlacementInstance) == 128, "the shaders read 128-byte instance records");

inline constexpr int kPlacementInstanceStride = sizeof(PlacementInstance);

// A singular or non-finite linear part has no inverse: its normal axes fall back to the cofactors scaled to at most
// unit length (what flattening keeps of a normal's direction), or to the identity where nothing of them is left, so
// one degenerate instance never sends infinite normals to the GPU.
PlacementInstance MakePlacementInstance(const cgmath::Affine3<double>& transform,
                                        const std::optional<std::array<float, 4>>& color);

// Vertex-buffer `slot` steps per instance with the record's stride; the placement goes to four locations from
// `placement_location`, the normal axes to three from `normal_axes_location`, the colour to `color_location`, all as
// four floats. A negative location leaves its group out.
void AddPlacementInstanceLayout(gfx::PipelineDesc& desc, int slot, int placement_location, int normal_axes_location,
                                int color_location);

}  // namespace render
