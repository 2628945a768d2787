// The sun's orthographic projection fitted around the scene box, and the matrix that looks a world point up in the
// shadow map it renders.
#pragma once

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"
#include "render/Matrix4.h"

namespace render::detail {

struct ShadowFit {
  Matrix4 light_clip{};           // world to the light's clip space; the point nearest the sun gets depth 0
  Matrix4 texture_matrix{};       // world to (u, v, depth), each in [0, 1] inside the box
  double texel_world_size = 0.0;  // world extent of one shadow-map texel
};

// `flip`: texture rows run top-down on the device, so v is mirrored. `clip_depth_zero_to_one` only shapes the
// clip matrix; the texture matrix's depth runs from 0 to 1 either way.
[[nodiscard]] ShadowFit FitShadowLight(const cgmath::BBox3<double>& box, const cgmath::Vector3<double>& sun_direction,
                                       bool flip, bool clip_depth_zero_to_one, int map_size);

}  // namespace render::detail
