// Straight and orbiting camera glides.
#include "application/camera/CameraGlide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace application {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// Used both as an absolute length and as a ratio to another length.
constexpr double kFlat = 1e-9;

template <typename T>
T Lerp(const T& a, const T& b, double s) {
  return a + (b - a) * s;
}

// A positive angle turns X towards Y: a quarter turn takes (1, 0, 0) to (0, 1, 0).
Vector TurnAboutZ(const Vector& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Needs w of unit length, since the projection is not divided by its squared length.
Vector PerpendicularTo(const Vector& up, const Vector& w) {
  return up - w * cgmath::Dot(up, w);
}

// Opposite up vectors cancel halfway: (0, 0, 1) and (0, 0, -1) blend to zero at s = 0.5, and the
// goal's up vector steps in.
Vector StraightUp(const camera::Camera& from, const camera::Camera& to, double s) {
  const Vector up = Lerp(from.Up(), to.Up(), s);
  return cgmath::Length(up) <= kFlat ? to.Up() : up;
}

struct Orbit {
  Point eye;
  Vector up;
};

// Both cameras need an eye apart from their target, because ra and rb are divisors;
// InterpolateCamera checks this first.
Orbit OrbitEye(const camera::Camera& from, const camera::Camera& to, const Point& target, double s) {
  const Vector a = from.Eye() - from.Target();
  const Vector b = to.Eye() - to.Target();
  const double ra = cgmath::Length(a);
  const double rb = cgmath::Length(b);
  double ya = std::atan2(a.y, a.x);
  double yb = std::atan2(b.y, b.x);
  // Rounding can push the quotient just past 1, where asin would return NaN.
  const double pa = std::asin(std::clamp(a.z / ra, -1.0, 1.0));
  const double pb = std::asin(std::clamp(b.z / rb, -1.0, 1.0));
  // A camera looking straight up or down takes the other camera's yaw.
  if (std::hypot(a.x, a.y) <= ra * kFlat) {
    ya = yb;
  } else if (std::hypot(b.x, b.y) <= rb * kFlat) {
    yb = ya;
  }
  // Picks the shorter way round: from 170 to -170 degrees the difference of -340 becomes a turn of
  // 20.
  double turn = std::remainder(yb - ya, 2 * std::numbers::pi);
  // Makes a half turn go the positive way, whichever sign rounding gave it.
  if (turn <= -std::numbers::pi + 1e-12) turn = std::numbers::pi;

  const double yaw = ya + turn * s;
  const double pitch = pa + (pb - pa) * s;
  // Scales by equal ratios rather than equal steps: from 1 to 100 the halfway distance is 10.
  const double distance = ra * std::pow(rb / ra, s);
  const Vector w{std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), std::sin(pitch)};

  // Brings both up vectors to the current yaw before blending. For a turn of 90 degrees at s =
  // 1/3, the first turns by 30 and the second back by 60.
  const Vector from_up = TurnAboutZ(from.Up(), turn * s);
  const Vector to_up = TurnAboutZ(to.Up(), -turn * (1 - s));
  const Vector blended{(1 - s) * from_up.x + s * to_up.x, (1 - s) * from_up.y + s * to_up.y,
                       (1 - s) * from.Up().z + s * to.Up().z};
  Vector up = PerpendicularTo(blended, w);
  // A blend parallel to the view direction leaves nothing at right angles to it, so the starting
  // up vector is tried, then the goal's.
  if (cgmath::Length(up) <= cgmath::Length(blended) * kFlat) up = PerpendicularTo(from_up, w);
  return {target + w * distance, cgmath::Length(up) > kFlat ? up : to.Up()};
}

}  // namespace

camera::Camera InterpolateCamera(const camera::Camera& from, const camera::Camera& to, double fraction, int32_t mode) {
  const double u = std::clamp(fraction, 0.0, 1.0);
  if (u <= 0) return from;
  if (u >= 1) return to;
  // Eases in and out: a quarter of the time covers 0.15625 of the way, and the speed is zero at
  // both ends.
  const double s = (3 - 2 * u) * u * u;
  // Whatever is not set below keeps the starting camera's value until the fraction reaches 1.
  camera::Camera result = from;
  const Point target = Lerp(from.Target(), to.Target(), s);
  result.SetTarget(target);
  result.SetFieldOfView(Lerp(from.FieldOfView(), to.FieldOfView(), s));
  const bool has_directions = from.Eye() != from.Target() && to.Eye() != to.Target();
  if (mode == kGlideOrbit && has_directions) {
    const Orbit orbit = OrbitEye(from, to, target, s);
    result.SetEye(orbit.eye);
    result.SetUp(orbit.up);
  } else {
    result.SetEye(Lerp(from.Eye(), to.Eye(), s));
    result.SetUp(StraightUp(from, to, s));
  }
  return result;
}

}  // namespace application
