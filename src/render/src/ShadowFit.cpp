// Fitting the sun's orthographic shadow projection around the scene box.
#include "detail/ShadowFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace render::detail {

namespace {

using ShadowVector = cgmath::Vector3<double>;

// The vector must not have zero length, since the division has no guard.
ShadowVector ShadowNormalised(const ShadowVector& v) {
  return v / cgmath::Length(v);
}

// One row of an affine map: the linear part `axis` and the offset.
struct ShadowRow {
  ShadowVector axis;
  double offset = 0.0;
};

// Stores column by column: row r of column c lies at 4c + r. The last row is 0, 0, 0, 1, so w
// stays 1 and the map is affine.
Matrix4 ShadowMatrixFromRows(const std::array<ShadowRow, 3>& rows) {
  Matrix4 m{};
  for (int r = 0; r < 3; ++r) {
    m[0 + r] = static_cast<float>(rows[r].axis.x);
    m[4 + r] = static_cast<float>(rows[r].axis.y);
    m[8 + r] = static_cast<float>(rows[r].axis.z);
    m[12 + r] = static_cast<float>(rows[r].offset);
  }
  m[15] = 1.0f;
  return m;
}

}  // namespace

ShadowFit FitShadowLight(const cgmath::BBox3<double>& box, const cgmath::Vector3<double>& sun_direction, bool flip,
                         bool clip_depth_zero_to_one, int map_size) {
  const ShadowVector d = ShadowNormalised(sun_direction);
  // The helper must not be parallel to the sun, or the cross product below would vanish; a nearly
  // vertical sun therefore uses the y axis.
  const ShadowVector helper = std::abs(d.z) > 0.99 ? ShadowVector{0, 1, 0} : ShadowVector{0, 0, 1};
  const ShadowVector right = ShadowNormalised(cgmath::Cross(helper, d));
  const ShadowVector up = cgmath::Cross(d, right);
  const ShadowVector forward = -d;  // the direction the light travels

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::array<double, 3> low{kInfinity, kInfinity, kInfinity};
  std::array<double, 3> high{-kInfinity, -kInfinity, -kInfinity};
  for (int corner = 0; corner < 8; ++corner) {
    const ShadowVector p = cgmath::AsVector(box.Corner(corner));
    const std::array<double, 3> projected{cgmath::Dot(p, right), cgmath::Dot(p, up), cgmath::Dot(p, forward)};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], projected[axis]);
      high[axis] = std::max(high[axis], projected[axis]);
    }
  }
  // One percent of the largest extent on each side: a largest extent of 10 adds 0.1. The floor of
  // 0.001 keeps a flat box's extents above zero for the divisions below.
  const double margin = 0.01 * std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 0.001});
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] -= margin;
    high[axis] += margin;
  }
  const double extent_x = high[0] - low[0];
  const double extent_y = high[1] - low[1];
  const double extent_z = high[2] - low[2];

  const double sx = 2.0 / extent_x;
  const double sy = 2.0 / extent_y;
  const double sz = 1.0 / extent_z;
  // Takes low to -1 and high to 1. With low 2 and high 6 the scale is 0.5 and the offset -2, so 2
  // gives -1 and 6 gives 1.
  const ShadowRow clip_x{right * sx, -1.0 - sx * low[0]};
  const ShadowRow clip_y{up * sy, -1.0 - sy * low[1]};
  const ShadowRow depth{forward * sz, -sz * low[2]};
  // Depth grows along the light, from 0 to 1 or from -1 to 1 as the device's clip space needs.
  const ShadowRow clip_z = clip_depth_zero_to_one ? depth : ShadowRow{forward * (2.0 * sz), -2.0 * sz * low[2] - 1.0};
  const double v_sign = flip ? -1.0 : 1.0;

  // The texture matrix halves clip x and y and adds 0.5, taking -1 to 1 onto 0 to 1; a flip makes
  // clip y 1 land at v 0. Its third row is the 0 to 1 depth in either clip convention.
  return {
      .light_clip = ShadowMatrixFromRows({clip_x, clip_y, clip_z}),
      .texture_matrix = ShadowMatrixFromRows({
          ShadowRow{clip_x.axis * 0.5, 0.5 * clip_x.offset + 0.5},
          ShadowRow{clip_y.axis * (v_sign * 0.5), v_sign * 0.5 * clip_y.offset + 0.5},
          depth,
      }),
      .texel_world_size = std::max(extent_x, extent_y) / map_size,
  };
}

}  // namespace render::detail
