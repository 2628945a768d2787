// Screen ends of the reference half-axes: the border of the viewport, or the vanishing point when it is in view.
#include "render/AxesEndpoints.h"

#include <cmath>
#include <optional>

namespace render {

namespace {

struct AxesClipPoint {
  double x = 0, y = 0, w = 0;
};

// The x, y and w rows of the view projection applied to (v, h).
AxesClipPoint AxesProject(const Matrix4& m, const cgmath::Vector3<double>& v, double h) {
  const auto row = [&](int r) {
    return double{m[r]} * v.x + double{m[4 + r]} * v.y + double{m[8 + r]} * v.z + double{m[12 + r]} * h;
  };
  return {row(0), row(1), row(3)};
}

constexpr double kAxesParallelTolerance = 1e-9;
constexpr double kAxesSquareSlack = 1.000000001;

// The farthest point along J + s S that still lies on the viewport square's border; J itself when none does.
std::array<double, 2> AxesBorderEnd(const std::array<double, 2>& origin, const std::array<double, 2>& direction) {
  std::optional<double> farthest;
  for (size_t axis = 0; axis < 2; ++axis) {
    if (std::abs(direction[axis]) <= kAxesParallelTolerance) continue;
    for (double border : {-1.0, 1.0}) {
      const double s = (border - origin[axis]) / direction[axis];
      const double other = origin[1 - axis] + s * direction[1 - axis];
      if (std::abs(other) > kAxesSquareSlack) continue;
      if (!farthest || s > *farthest) farthest = s;
    }
  }
  if (!farthest) return origin;
  return {origin[0] + *farthest * direction[0], origin[1] + *farthest * direction[1]};
}

}  // namespace

AxesEndpoints ComputeAxesEndpoints(const ViewConstants& view, const cgmath::Affine3<double>& axes_frame) {
  const AxesClipPoint c = AxesProject(view.view_projection, axes_frame.Translation(), 1.0);
  const std::array<double, 2> origin{c.x / c.w, c.y / c.w};
  const cgmath::Vector3<double> directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

  AxesEndpoints endpoints{};
  for (size_t k = 0; k < 6; ++k) {
    const AxesClipPoint p = AxesProject(view.view_projection, axes_frame.TransformVector(directions[k]), 0.0);
    const std::array<double, 2> screen_direction{(p.x * c.w - c.x * p.w) / (c.w * c.w),
                                                 (p.y * c.w - c.y * p.w) / (c.w * c.w)};
    std::array<double, 2> end = AxesBorderEnd(origin, screen_direction);
    if (std::abs(p.w) > kAxesParallelTolerance) {
      const std::array<double, 2> vanishing{p.x / p.w, p.y / p.w};
      const bool in_view = std::abs(vanishing[0]) <= 1.0 && std::abs(vanishing[1]) <= 1.0;
      const double ahead =
          (vanishing[0] - origin[0]) * screen_direction[0] + (vanishing[1] - origin[1]) * screen_direction[1];
      if (in_view && ahead > 0.0) end = vanishing;
    }
    endpoints[2 * k] = {static_cast<float>(origin[0]), static_cast<float>(origin[1])};
    endpoints[2 * k + 1] = {static_cast<float>(end[0]), static_cast<float>(end[1])};
  }
  return endpoints;
}

}  // namespace render
