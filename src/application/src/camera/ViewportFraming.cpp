// Box fitting: the distance that keeps every corner inside the window, then the offset that centres the box.
#include "application/camera/ViewportFraming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace application {
namespace {

using Vector = cgmath::Vector3<double>;

// The margin every corner keeps from the window's edges, and the range of eye distances.
constexpr double kFitMargin = 1.05;
constexpr double kMinDistance = 0.01;
constexpr double kMaxDistance = 1e12;
constexpr double kMinSideLength = 1e-12;

bool IsFinite(const cgmath::BBox3<double>& box) {
  return cgmath::IsFinite(box.min) && cgmath::IsFinite(box.max);
}

bool IsPositiveFinite(double value) {
  return std::isfinite(value) && value > 0;
}

// The orthonormal frame of a camera: forward, right and the up vector at right angles to both.
struct ViewFrame {
  Vector forward;
  Vector right;
  Vector up;
};

// Gives no frame when the eye sits on the target or the up vector is nearly parallel to the view
// direction, as neither defines a right side.
std::optional<ViewFrame> MakeViewFrame(const camera::Camera& camera) {
  const Vector direction = camera.Target() - camera.Eye();
  const double length = cgmath::Length(direction);
  if (length == 0 || !std::isfinite(length)) return std::nullopt;
  const Vector forward = direction / length;
  const Vector side = cgmath::Cross(forward, camera.Up());
  const double side_length = cgmath::Length(side);
  if (!std::isfinite(side_length) || !(side_length > kMinSideLength)) return std::nullopt;
  const Vector right = side / side_length;
  // The cross product of two perpendicular unit vectors already has length 1, so it needs no
  // division.
  return ViewFrame{forward, right, cgmath::Cross(right, forward)};
}

}  // namespace

// Rectangles that only touch give a zero-sized strip, not the empty default: spans 0 to 10 and 10
// to 20 meet at x = 10 with width 0. FitBoxInViewport turns both results away by testing the size.
ViewportRect IntersectViewportRects(const ViewportRect& a, const ViewportRect& b) {
  if (a.x > b.x + b.width || b.x > a.x + a.width || a.y > b.y + b.height || b.y > a.y + a.height) return {};
  const float x = std::max(a.x, b.x);
  const float y = std::max(a.y, b.y);
  return {x, y, std::min(a.x + a.width, b.x + b.width) - x, std::min(a.y + a.height, b.y + b.height) - y};
}

// Keeps the view direction and moves only the target and the eye. Both are written at the very
// end, so every early return leaves the camera unchanged. The window is in normalized device
// coordinates, where the full view runs from -1 to 1.
void FitBoxInWindow(camera::Camera& camera, const std::optional<cgmath::BBox3<double>>& box, const NdcWindow& window) {
  if (!box || !IsFinite(*box)) return;
  const std::optional<ViewFrame> frame = MakeViewFrame(camera);
  if (!frame) return;
  // Half the view's height at distance 1, from a vertical angle in degrees; tx is the same for the
  // width. At 90 degrees and an aspect of 2, ty is 1 and tx is 2.
  const double ty = std::tan(camera.FieldOfView() / 180 * std::numbers::pi * 0.5);
  const double tx = window.aspect * ty;
  if (!IsPositiveFinite(tx) || !IsPositiveFinite(ty)) return;

  const double x0 = window.x0;
  const double y0 = window.y0;
  const double w = window.width;
  const double h = window.height;
  const cgmath::Point3<double> centre = box->min + (box->max - box->min) * 0.5;
  // NaN candidates (a zero-sized window) fall out of std::max.
  double distance = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector q = box->Corner(corner) - centre;
    const double depth = cgmath::Dot(q, frame->forward);
    const double sx = cgmath::Dot(q, frame->right);
    const double sy = cgmath::Dot(q, frame->up);
    // A parallel view's extent does not grow with depth.
    const double k = camera.IsPerspective() ? depth : 0;
    // Each term is the eye distance at which the corner just meets one window edge, given the
    // offset applied below; -depth keeps the corner from falling behind the eye. For a full-width
    // window (x0 = -1, w = 2) with tx = 1, a corner at sx = 3 and depth -1 needs (3 + 1) / 1 = 4:
    // it then lies 3 in front of the eye, where the half width is 3.
    for (const double needed : {(sx - tx * (x0 + w) * k) / (w * tx / 2), (tx * x0 * k - sx) / (w * tx / 2),
                                (sy - ty * (y0 + h) * k) / (h * ty / 2), (ty * y0 * k - sy) / (h * ty / 2), -depth}) {
      // `distance` must stay the first argument, as std::max returns that one when a comparison
      // with NaN is false.
      distance = std::max(distance, needed);
    }
  }
  // A box shrunk to a point needs distance 0 and is raised to the minimum, so the eye never lands
  // on the target.
  distance = std::clamp(kFitMargin * distance, kMinDistance, kMaxDistance);

  // Shifts the target away from the window's centre so that the box appears in it. For the left
  // half (x0 = -1, w = 1) with tx = 1 and distance 4, ox is -2 and the target moves 2 to the right
  // of the box.
  const double ox = (w / 2 + x0) * tx * distance;
  const double oy = (h / 2 + y0) * ty * distance;
  const cgmath::Point3<double> target = centre - frame->right * ox - frame->up * oy;
  camera.SetTarget(target);
  camera.SetEye(target - frame->forward * distance);
}

void FitBoxInViewport(camera::Camera& camera, const std::optional<cgmath::BBox3<double>>& box,
                      const cgmath::Size<float>& viewport, const ViewportRect& rect) {
  if (!IsPositiveFinite(viewport.width) || !IsPositiveFinite(viewport.height)) return;
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !IsPositiveFinite(rect.width) ||
      !IsPositiveFinite(rect.height)) {
    return;
  }
  const ViewportRect visible = IntersectViewportRects(rect, {0, 0, viewport.width, viewport.height});
  if (!(visible.width > 0) || !(visible.height > 0)) return;
  const double width = viewport.width;
  const double height = viewport.height;
  // Viewport y grows downwards and window y upwards, so y0 comes from the rectangle's lower edge.
  // In a 200 by 100 viewport, a rectangle at (50, 0) of 150 by 50 gives x0 = -0.5, y0 = 0, width
  // 1.5 and height 1. The aspect is the whole viewport's, not the rectangle's.
  const NdcWindow window{2.0 * visible.x / width - 1, 1 - 2.0 * (visible.y + visible.height) / height,
                         2.0 * visible.width / width, 2.0 * visible.height / height, width / height};
  FitBoxInWindow(camera, box, window);
}

}  // namespace application
