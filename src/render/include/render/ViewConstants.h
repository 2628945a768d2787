// The camera-derived constants every pass of one drawn view reads, with the depth range fitted around the scene.
#pragma once

#include <array>
#include <optional>

#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "render/Matrix4.h"

namespace render {

// Depth is reversed: the near plane maps to 1, the far plane to 0.
struct ViewConstants {
  cgmath::Point3<double> target{};
  cgmath::Point3<double> eye{};
  double scene_radius = 1.0;  // farthest scene-bounds corner from the origin, at least 0.01; 1 without bounds
  double eye_distance = 0.0;
  float near_plane = 0.0f;  // distances along the view direction
  float far_plane = 0.0f;
  Matrix4 view_projection{};
  Matrix4 inverse_view_projection{};
  // Rotation only, conventional depth from a near plane at 1 to a far plane at 2: unprojecting a pixel at depth 0
  // and at depth 1 gives its viewing ray, pointing away from the eye.
  Matrix4 inverse_sky_view_projection{};
  std::array<float, 3> up{};  // normalised
};

// Clip-space depth runs from 0 to 1 in this program; false would map it to -1 .. 1.
constexpr bool ClipDepthZeroToOne() {
  return true;
}

// The depth range covers the scene bounds and the world paths and point crosses of the frame's overlay lists that are
// drawn this frame, except the screen overlay. A perspective near plane stays at least 0.001 in front of the eye.
// The camera is not checked: eye and target must differ and up must not lie along the view direction.
ViewConstants ComputeViewConstants(const std::optional<cgmath::BBox3<double>>& scene_bounds,
                                   const drawing::FrameSnapshot& frame, bool clip_depth_zero_to_one);

}  // namespace render
