// Overlay shapes given relative to the screen: screen-path origins, screen points placed just beyond the near
// plane, and point crosses of a size in logical pixels.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "detail/OverlayGeometry.h"

namespace render::detail {

namespace {

// Smallest clip w at which ResolveScreenOrigin still projects an anchor.
constexpr double kMinAnchorW = 1e-6;
// Depth floor, in world units, for screen points when the near plane lies very close to the eye.
constexpr double kMinScreenDepth = 0.001;
// Puts screen points one percent past the near plane, so that rounding doesn't clip them.
constexpr double kScreenDepthBeyondNear = 1.01;
constexpr double kMinCrossDepth = 0.001;

double HalfFieldOfViewTangent(const camera::Camera& camera) {
  return std::tan(camera.FieldOfView() * std::numbers::pi / 180.0 / 2.0);
}

}  // namespace

// Up is rebuilt from right and forward, so the three axes are perpendicular even when camera.Up()
// leans towards the view direction. The eye must differ from the target, and camera.Up() must not
// be parallel to the view direction, or there is no direction to normalize.
OverlayCameraFrame MakeOverlayCameraFrame(const camera::Camera& camera) {
  const cgmath::Vector3<double> forward = cgmath::Normalized(camera.Target() - camera.Eye());
  const cgmath::Vector3<double> right = cgmath::Normalized(cgmath::Cross(forward, camera.Up()));
  return {.forward = forward, .right = right, .up = cgmath::Normalized(cgmath::Cross(right, forward))};
}

std::optional<cgmath::Point2<float>> ResolveScreenOrigin(const drawing::FrameSnapshot& frame, const ViewConstants& view,
                                                         const drawing::ScreenPlacement& placement) {
  const double width = frame.size.width;
  const double height = frame.size.height;
  if (!placement.anchor) {
    return cgmath::Point2<float>{static_cast<float>(placement.normalized_position.x * width),
                                 static_cast<float>(placement.normalized_position.y * height)};
  }
  // The matrix is stored by columns, so row r of the product reads elements r, 4 + r, 8 + r and 12
  // + r.
  const Matrix4& m = view.view_projection;
  const cgmath::Point3<double>& a = *placement.anchor;
  const auto clip = [&](int r) {
    return double{m[r]} * a.x + double{m[4 + r]} * a.y + double{m[8 + r]} * a.z + double{m[12 + r]};
  };
  const double w = clip(3);
  // An anchor at or behind the eye plane has no screen position; dividing by its w would blow up
  // or mirror it.
  if (w <= kMinAnchorW) return std::nullopt;
  // Clip y points up and screen y down, hence the minus. With width 800, a clip x of 0.5 at w 1
  // lands at 600.
  return cgmath::Point2<float>{static_cast<float>((1.0 + clip(0) / w) / 2.0 * width),
                               static_cast<float>((1.0 - clip(1) / w) / 2.0 * height)};
}

cgmath::Point3<double> ScreenPointToWorld(cgmath::Point2<double> position, const drawing::FrameSnapshot& frame,
                                          const ViewConstants& view) {
  const double width = frame.size.width;
  const double height = frame.size.height;
  // The inverse of the mapping in ResolveScreenOrigin: x 600 of 800 gives 0.5.
  const double ndc_x = 2.0 * position.x / width - 1.0;
  const double ndc_y = 1.0 - 2.0 * position.y / height;
  const double t = HalfFieldOfViewTangent(frame.camera);
  const double aspect = width / height;
  // A near plane of 0.1 gives 0.101; one of 0.0005 gives the floor, 0.001.
  const double depth = std::max(kMinScreenDepth, kScreenDepthBeyondNear * double{view.near_plane});
  const OverlayCameraFrame axes = MakeOverlayCameraFrame(frame.camera);
  if (frame.camera.IsPerspective()) {
    // In perspective the visible half height is t times the depth, so the sideways offsets shrink
    // with the depth and the point stays under the same pixel.
    return view.eye + depth * (axes.forward + ndc_y * t * axes.up + ndc_x * t * aspect * axes.right);
  }
  // Without perspective the visible height is the same at every depth and is fixed by the eye's
  // distance to the target.
  const double half_height = t * cgmath::Distance(view.target, view.eye);
  return view.eye + depth * axes.forward + ndc_y * half_height * axes.up + ndc_x * half_height * aspect * axes.right;
}

std::vector<cgmath::Point3<double>> PointCrossSegments(std::span<const cgmath::Point3<double>> points, float size,
                                                       const drawing::FrameSnapshot& frame) {
  const OverlayCameraFrame axes = MakeOverlayCameraFrame(frame.camera);
  const double t = HalfFieldOfViewTangent(frame.camera);
  // A frame of zero height would otherwise divide by zero below.
  const double height = std::max(1.0, static_cast<double>(frame.size.height));
  std::vector<cgmath::Point3<double>> segments;
  segments.reserve(4 * points.size());
  for (const cgmath::Point3<double>& p : points) {
    // The same relation for both projections.
    const double depth = std::max(kMinCrossDepth, cgmath::Dot(p - frame.camera.Eye(), axes.forward));
    // Half an arm's length: the view is 2 * t * depth high over `height` pixels. With t 1, depth
    // 10, height 1000 and size 20, h is 0.2, so the whole arm of 0.4 covers 20 pixels.
    const double h = size * t * depth / height;
    segments.insert(segments.end(), {p - h * axes.right, p + h * axes.right, p - h * axes.up, p + h * axes.up});
  }
  return segments;
}

}  // namespace render::detail
