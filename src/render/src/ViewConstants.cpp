// View constants: the depth range fitted to the scene and the overlays, the reverse-depth view projection and the
// sky's rotation-only projection.
#include "render/ViewConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace render {

namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;
// Column by column, as Matrix4, in double precision until the product is taken.
using PreciseMatrix = std::array<double, 16>;

constexpr double kMinSceneRadius = 0.01;
constexpr double kMinPerspectiveNear = 0.001;
constexpr double kSkyNear = 1.0;
constexpr double kSkyFar = 2.0;

struct DepthRange {
  double near_depth = 0;
  double far_depth = 0;
};

PreciseMatrix MultiplyMatrices(const PreciseMatrix& a, const PreciseMatrix& b) {
  PreciseMatrix product{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
      product[4 * c + r] = sum;
    }
  }
  return product;
}

Matrix4 ToSinglePrecision(const PreciseMatrix& m) {
  Matrix4 result{};
  for (size_t i = 0; i < m.size(); ++i) result[i] = static_cast<float>(m[i]);
  return result;
}

// Rows s, u, -f; `eye` at the origin unless `translate` is false.
PreciseMatrix LookAt(const Point& eye, const Vector& f, const Vector& up, bool translate) {
  const Vector s = cgmath::Normalized(cgmath::Cross(f, up));
  const Vector u = cgmath::Cross(s, f);
  const Vector e = translate ? cgmath::AsVector(eye) : Vector{};
  return {s.x,
          u.x,
          -f.x,
          0,
          s.y,
          u.y,
          -f.y,
          0,
          s.z,
          u.z,
          -f.z,
          0,
          -cgmath::Dot(s, e),
          -cgmath::Dot(u, e),
          cgmath::Dot(f, e),
          1};
}

// Sets the depth row so that view-space z = -near gives depth `near_value` and z = -far gives `far_value` after the
// divide, then moves depth to -1 .. 1 when the clip space asks for it.
void SetDepthRow(PreciseMatrix& m, bool perspective, double near_plane, double far_plane, double near_value,
                 double far_value, bool zero_to_one) {
  // Depth as a z + b over w, with w = -z (perspective) or 1.
  double a = 0;
  double b = 0;
  if (perspective) {
    // (a z + b) / -z: solve for both planes.
    a = (far_value * far_plane - near_value * near_plane) / (near_plane - far_plane);
    b = a * near_plane + near_value * near_plane;
  } else {
    a = (near_value - far_value) / (far_plane - near_plane);
    b = near_value + a * near_plane;
  }
  m[2] = 0;
  m[6] = 0;
  m[10] = a;
  m[14] = b;
  if (!zero_to_one) {
    for (int c = 0; c < 4; ++c) m[4 * c + 2] = 2 * m[4 * c + 2] - m[4 * c + 3];
  }
}

// x and y scales of the view's projection, with w = -z for perspective and 1 otherwise; depth still unset.
PreciseMatrix ProjectionWithoutDepth(bool perspective, double x_scale, double y_scale) {
  PreciseMatrix m{};
  m[0] = x_scale;
  m[5] = y_scale;
  if (perspective) {
    m[11] = -1;
  } else {
    m[15] = 1;
  }
  return m;
}

double SceneRadius(const cgmath::BBox3<double>* bounds) {
  if (!bounds) return 1.0;
  return std::max(kMinSceneRadius, bounds->FarthestCornerFromOrigin());
}

DepthRange SceneDepthRange(const cgmath::BBox3<double>* bounds, const Point& eye, const Vector& f,
                           double scene_radius) {
  const auto depth = [&](const Point& p) { return cgmath::Dot(p - eye, f); };
  if (!bounds) {
    const double origin = depth(Point{});
    const double relative = 1e-5 * std::abs(origin);
    return {origin - std::max(relative, 1.5 * scene_radius), origin + std::max(relative, 2.5 * scene_radius)};
  }
  DepthRange range{depth(bounds->Corner(0)), depth(bounds->Corner(0))};
  for (int i = 1; i < 8; ++i) {
    range.near_depth = std::min(range.near_depth, depth(bounds->Corner(i)));
    range.far_depth = std::max(range.far_depth, depth(bounds->Corner(i)));
  }
  const double margin = std::max({0.01, 0.01 * (range.far_depth - range.near_depth), 1e-5 * std::abs(range.near_depth),
                                  1e-5 * std::abs(range.far_depth)});
  range.near_depth -= margin;
  range.far_depth += margin;
  return range;
}

// World paths and point crosses reach into the depth range; a non-finite point cannot, so that one stray point
// leaves the frame's depth precision intact.
void ExtendByOverlay(DepthRange& range, const drawing::OverlayCommands& commands, const Point& eye, const Vector& f) {
  const auto extend = [&](const std::vector<Point>& points) {
    for (const Point& p : points) {
      const double d = cgmath::Dot(p - eye, f);
      if (!std::isfinite(d)) continue;
      const double t = std::max(0.01, 1e-5 * std::abs(d));
      range.far_depth = std::max(range.far_depth, d + t);
      range.near_depth = std::min(range.near_depth, d - t);
    }
  };
  for (const drawing::OverlayCommand& command : commands) {
    if (const auto* path = std::get_if<drawing::OverlayWorldPath>(&command)) extend(path->points);
    if (const auto* crosses = std::get_if<drawing::OverlayPoints>(&command)) extend(crosses->points);
  }
}

}  // namespace

ViewConstants ComputeViewConstants(const std::optional<cgmath::BBox3<double>>& scene_bounds,
                                   const drawing::FrameSnapshot& frame, bool clip_depth_zero_to_one) {
  const camera::Camera& camera = frame.camera;
  // An empty box has no corners to fit.
  const cgmath::BBox3<double>* bounds = scene_bounds && !scene_bounds->IsEmpty() ? &*scene_bounds : nullptr;

  ViewConstants constants;
  constants.target = camera.Target();
  constants.eye = camera.Eye();
  const Vector f = cgmath::Normalized(camera.Target() - camera.Eye());
  constants.eye_distance = cgmath::Distance(camera.Target(), camera.Eye());
  constants.scene_radius = SceneRadius(bounds);

  DepthRange range = SceneDepthRange(bounds, camera.Eye(), f, constants.scene_radius);
  if (frame.overlay_on) ExtendByOverlay(range, frame.overlay, camera.Eye(), f);
  if (frame.tool_overlay_on) ExtendByOverlay(range, frame.tool_overlay, camera.Eye(), f);
  if (frame.guides_on) ExtendByOverlay(range, frame.guides, camera.Eye(), f);
  ExtendByOverlay(range, frame.annotations, camera.Eye(), f);
  ExtendByOverlay(range, frame.working_marks, camera.Eye(), f);

  const bool perspective = camera.IsPerspective();
  if (perspective) range.near_depth = std::max(range.near_depth, kMinPerspectiveNear);
  constants.near_plane = static_cast<float>(range.near_depth);
  const double near_plane = constants.near_plane;
  constants.far_plane =
      static_cast<float>(std::max(range.far_depth, near_plane + std::max(1e-5 * std::abs(near_plane), 0.01)));
  const double far_plane = constants.far_plane;

  const double aspect =
      static_cast<double>(frame.framebuffer_size.width) / static_cast<double>(frame.framebuffer_size.height);
  const double t = std::tan(camera.FieldOfView() * std::numbers::pi / 180.0 / 2.0);

  PreciseMatrix projection;
  if (perspective) {
    projection = ProjectionWithoutDepth(true, 1 / (t * aspect), 1 / t);
  } else {
    const double height = 2 * constants.eye_distance * t;
    projection = ProjectionWithoutDepth(false, 2 / (aspect * height), 2 / height);
  }
  SetDepthRow(projection, perspective, near_plane, far_plane, 1, 0, clip_depth_zero_to_one);
  const Matrix4 view_projection =
      ToSinglePrecision(MultiplyMatrices(projection, LookAt(camera.Eye(), f, camera.Up(), true)));
  constants.view_projection = view_projection;
  constants.inverse_view_projection = InvertMatrix(view_projection);

  // Orthographic skies see a window of half height t, so their rays stay parallel.
  PreciseMatrix sky = perspective ? ProjectionWithoutDepth(true, 1 / (t * aspect), 1 / t)
                                  : ProjectionWithoutDepth(false, 1 / (t * aspect), 1 / t);
  SetDepthRow(sky, perspective, kSkyNear, kSkyFar, 0, 1, clip_depth_zero_to_one);
  constants.inverse_sky_view_projection =
      InvertMatrix(ToSinglePrecision(MultiplyMatrices(sky, LookAt(camera.Eye(), f, camera.Up(), false))));

  const Vector up = cgmath::Normalized(camera.Up());
  constants.up = {static_cast<float>(up.x), static_cast<float>(up.y), static_cast<float>(up.z)};
  return constants;
}

}  // namespace render
