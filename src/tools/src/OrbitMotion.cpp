// Orbiting the camera about a pivot: the turntable about the blue axis with limited pitch, or a free rotation.
#include "tools/OrbitMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "detail/NavigationSupport.h"
#include "tools/CameraMotion.h"

namespace tools {

using detail::kDegenerateLengthSquared;
using detail::kMinimumEyeDistance;
using detail::kNavigationDegreesPerPixel;

namespace {

// Turns pointer movement in pixels into a new eye and up vector for a camera circling a pivot.
// CaptureOrbitFrame reads pivot, distance and heading from the camera, and OrbitCamera applies one
// movement to that frame. The frame should describe the same camera that is then moved, because
// OrbitCamera takes pivot, distance and azimuth from the frame but the present pitch and roll from
// the camera. Angles are in degrees except where the standard trigonometric functions need
// radians.
constexpr double kPitchLimit = 89;
constexpr double kVerticalTest = 0.999999;
constexpr cgmath::Vector3<double> kWorldUp{0, 0, 1};

double OrbitDegrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}
double OrbitRadians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// Into [-180, 180).
double WrapAzimuth(double degrees) {
  // fmod keeps the sign of its first argument, so a negative remainder needs one more turn: -190
  // gives -10, then 350, and ends as 170, while 190 gives 10 and ends as -170.
  double wrapped = std::fmod(degrees + 180.0, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  return wrapped - 180.0;
}

// Using atan2 with the horizontal length gives -90 to 90 and stays defined for a vertical vector,
// and for a zero one, which yields 0.
double ElevationDegrees(const cgmath::Vector3<double>& v) {
  return OrbitDegrees(std::atan2(v.z, std::hypot(v.x, v.y)));
}

}  // namespace

OrbitFrame CaptureOrbitFrame(const camera::Camera& camera) {
  OrbitFrame frame;
  frame.pivot = camera.Target();
  const cgmath::Vector3<double> v = camera.Eye() - camera.Target();
  const double length = cgmath::Length(v);
  frame.distance = length < kMinimumEyeDistance ? kMinimumEyeDistance : length;
  const cgmath::Vector3<double> direction =
      length > kMinimumEyeDistance ? v / length : cgmath::Vector3<double>{1, 0, 0};
  const cgmath::Vector3<double>& up = camera.Up();
  double heading = 0;
  // Near the vertical the horizontal part of the direction is too small to give a steady heading,
  // so the up vector supplies it, provided it has a horizontal part itself.
  if (std::abs(direction.z) > kVerticalTest && up.x * up.x + up.y * up.y > 1e-12) {
    // Looking straight up or down: the heading is where the screen's top points.
    const double sign = direction.z > 0 ? -1.0 : 1.0;
    // Seen from above, the screen's top points away from the eye's side, hence the sign: looking
    // down with up at (0, 1, 0) gives -90, the side the eye tilts back towards.
    heading = std::atan2(sign * up.y, sign * up.x);
  } else {
    heading = std::atan2(direction.y, direction.x);
    if (heading < 0) heading += 2 * std::numbers::pi;
  }
  frame.azimuth = WrapAzimuth(OrbitDegrees(heading));
  frame.pitch = std::clamp(ElevationDegrees(v), -kPitchLimit, kPitchLimit);
  return frame;
}

bool OrbitCamera(camera::Camera& camera, const OrbitFrame& frame, double dx, double dy, bool free) {
  const cgmath::Vector3<double> v = camera.Eye() - camera.Target();
  const double length_squared = cgmath::LengthSquared(v);
  // Written as a negated comparison so that NaN is refused along with a zero length. The camera is
  // still untouched here, as it is at the next check, which catches an up vector parallel to the
  // sight line.
  if (!(length_squared > kDegenerateLengthSquared)) return false;
  const cgmath::Vector3<double> forward = -v / std::sqrt(length_squared);
  const cgmath::Vector3<double> side = cgmath::Cross(forward, camera.Up());
  if (!(cgmath::LengthSquared(side) > kDegenerateLengthSquared)) return false;
  const cgmath::Vector3<double> right = side / cgmath::Length(side);
  cgmath::Vector3<double> screen_up = cgmath::Cross(right, forward);
  screen_up /= cgmath::Length(screen_up);

  const double heading_change = -kNavigationDegreesPerPixel * dx;
  if (free) {
    const cgmath::Vector3<double> turned = RotateAboutAxis(v, screen_up, heading_change);
    // The right vector turns with the heading so that the tilt below happens about the screen's
    // new horizontal axis.
    const cgmath::Vector3<double> turned_right = RotateAboutAxis(right, screen_up, heading_change);
    const double tilt = -kNavigationDegreesPerPixel * dy;
    camera.SetEye(frame.pivot + RotateAboutAxis(turned, turned_right, tilt));
    camera.SetUp(RotateAboutAxis(screen_up, turned_right, tilt));
    return true;
  }

  const double old_pitch = ElevationDegrees(v);
  const double azimuth = OrbitRadians(WrapAzimuth(frame.azimuth + heading_change));
  // The limit holds, but a camera already beyond it is not snapped back.
  const double pitch = std::clamp(old_pitch + kNavigationDegreesPerPixel * dy, std::min(old_pitch, -kPitchLimit),
                                  std::max(old_pitch, kPitchLimit));
  // At the vertical the world up is parallel to the sight line, so it only serves once the pitch
  // leaves its old value; a pure heading change spins the present up vector instead.
  if (std::abs(forward.z) > kVerticalTest) {
    camera.SetUp(pitch != old_pitch ? kWorldUp : RotateAboutAxis(camera.Up(), kWorldUp, heading_change));
  } else if (camera.Up() != kWorldUp) {
    // After a free rotation the roll is carried along with the turn.
    const cgmath::Vector3<double> tilt_axis{-std::sin(azimuth), std::cos(azimuth), 0};
    // A positive turn about this axis lowers the eye, so the angle is old minus new: going from 20
    // to 30 degrees turns by -10.
    camera.SetUp(RotateAboutAxis(RotateAboutAxis(screen_up, kWorldUp, heading_change), tilt_axis, old_pitch - pitch));
  }
  // The polar angle is measured down from the blue axis: a pitch of 30 gives 60, whose cosine puts
  // the eye half the distance above the pivot.
  const double polar = OrbitRadians(90 - pitch);
  camera.SetEye(frame.pivot + cgmath::Vector3<double>{std::cos(azimuth) * std::sin(polar),
                                                      std::sin(azimuth) * std::sin(polar), std::cos(polar)} *
                                  frame.distance);
  return true;
}

}  // namespace tools
