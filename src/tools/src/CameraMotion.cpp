// Zooming the camera about a point and panning it by screen pixels, for the navigation tools and the wheel.
#include "tools/CameraMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "detail/NavigationSupport.h"
#include "viewport/View.h"

namespace tools {

using detail::kDegenerateLengthSquared;
using detail::kMinimumEyeDistance;

namespace {

// Moves a camera's eye and target together: zooming scales both about an anchor, and panning
// shifts both by one vector. Each checks the camera's geometry first and returns false without
// touching it when no usable move exists. Turning a vector about an axis is a separate
// calculation.
constexpr double kMinimumZoomDistance = 1e-6;
constexpr double kMaximumZoomDistance = 1e12;

}  // namespace

// Rodrigues' rotation formula, which needs an axis of unit length. Turning (1,0,0) by 90 degrees
// about (0,0,1) gives (0,1,0).
cgmath::Vector3<double> RotateAboutAxis(const cgmath::Vector3<double>& vector, const cgmath::Vector3<double>& axis,
                                        double degrees) {
  const double angle = degrees * std::numbers::pi / 180.0;
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  return vector * cosine + cgmath::Cross(axis, vector) * sine + axis * (cgmath::Dot(axis, vector) * (1 - cosine));
}

bool ZoomCameraAbout(camera::Camera& camera, const cgmath::Point3<double>& anchor, double log_scale) {
  const cgmath::Point3<double>& eye = camera.Eye();
  const cgmath::Point3<double>& target = camera.Target();
  if (!cgmath::IsFinite(eye) || !cgmath::IsFinite(target) || !cgmath::IsFinite(anchor) || !std::isfinite(log_scale)) {
    return false;
  }
  const double distance = cgmath::Distance(eye, target);
  // Finite points can still lie so far apart that the distance overflows, and a zero distance has
  // no logarithm to clamp with.
  if (!(distance > 0) || !std::isfinite(distance)) {
    return false;
  }
  // Clamping before the exponential prevents overflow and bounds the new distance from eye to
  // target. At distance 10 the logarithm is held between about -16.1 and 25.3; 0 changes nothing
  // and 0.693 doubles the distance.
  const double scale = std::exp(
      std::clamp(log_scale, std::log(kMinimumZoomDistance / distance), std::log(kMaximumZoomDistance / distance)));
  const cgmath::Point3<double> new_eye = anchor + (eye - anchor) * scale;
  const cgmath::Point3<double> new_target = anchor + (target - anchor) * scale;
  if (!cgmath::IsFinite(new_eye) || !cgmath::IsFinite(new_target)) {
    return false;
  }
  camera.SetEye(new_eye);
  camera.SetTarget(new_target);
  return true;
}

bool PanCameraByPixels(viewport::ToolView& view, double dx, double dy) {
  camera::Camera& camera = view.GetCamera();
  if (view.GetSize().height < 1) {
    return false;
  }
  const cgmath::Vector3<double> sight = camera.Target() - camera.Eye();
  const double sight_length = cgmath::Length(sight);
  if (!(sight_length > kMinimumEyeDistance)) {
    return false;
  }
  const cgmath::Vector3<double> forward = sight / sight_length;
  // The camera's up vector need not be perpendicular to the sight line, so the screen axes are
  // built from cross products. If it is parallel to the sight line, there is no right direction
  // and the pan is refused.
  cgmath::Vector3<double> right = cgmath::Cross(forward, camera.Up());
  const double right_length_squared = cgmath::LengthSquared(right);
  if (!(right_length_squared > kDegenerateLengthSquared)) {
    return false;
  }
  right /= std::sqrt(right_length_squared);
  cgmath::Vector3<double> screen_up = cgmath::Cross(right, forward);
  screen_up /= cgmath::Length(screen_up);
  // The pixel is measured at the target's depth, so points at that depth follow the pointer.
  const double pixel = view.PixelsToModelLength(camera.Target(), 1.0);
  // The camera moves against dx so that the scene moves with it; a positive dy raises the camera
  // and lowers the scene.
  const cgmath::Vector3<double> shift = (screen_up * dy - right * dx) * pixel;
  camera.SetEye(camera.Eye() + shift);
  camera.SetTarget(camera.Target() + shift);
  return true;
}

}  // namespace tools
