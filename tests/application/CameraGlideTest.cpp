// Tests of the camera part of the way through straight and orbiting glides.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "application/camera/CameraGlide.h"

namespace application {
namespace {

using camera::Camera;

// A camera at `distance` from the origin, looking at it from yaw `yaw_degrees` in the horizontal plane.
Camera Around(double yaw_degrees, double distance) {
  const double yaw = yaw_degrees * std::numbers::pi / 180;
  return Camera::MakeCamera({distance * std::cos(yaw), distance * std::sin(yaw), 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
}

// The result lies between -180 and 180, so a yaw of 350 reads as -10.
double YawDegrees(const Camera& camera) {
  const auto offset = camera.Eye() - camera.Target();
  return std::atan2(offset.y, offset.x) * 180 / std::numbers::pi;
}

TEST(CameraGlide, EndsAreExactAndTheMiddleIsEased) {
  const Camera from = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 30);
  const Camera to = Camera::MakeCamera({10, -10, 4}, {2, 0, 0}, {0, 0, 1}, false, 60);
  for (const int32_t mode : {kGlideStraight, kGlideOrbit}) {
    SCOPED_TRACE(mode);
    // Positions before 0 and after 1 are held at the ends, which return the given cameras without
    // rounding.
    EXPECT_EQ(InterpolateCamera(from, to, -1, mode), from);
    EXPECT_EQ(InterpolateCamera(from, to, 0, mode), from);
    EXPECT_EQ(InterpolateCamera(from, to, 1, mode), to);
    EXPECT_EQ(InterpolateCamera(from, to, 2, mode), to);
    const Camera middle = InterpolateCamera(from, to, 0.5, mode);
    // Easing leaves the midpoint at one half, so the field of view is (30 + 60) / 2 and the
    // target's x is (0 + 2) / 2 in both modes.
    EXPECT_DOUBLE_EQ(middle.FieldOfView(), 45);
    EXPECT_DOUBLE_EQ(middle.Target().x, 1);
    EXPECT_TRUE(middle.IsPerspective()) << "the flag changes only at the end";
  }
  const Camera straight = InterpolateCamera(from, to, 0.25, kGlideStraight);
  // A quarter of the time is eased to 0.25 * 0.25 * (3 - 0.5) = 0.15625 of the way, so the eye's x
  // is 1.5625 and not 2.5.
  EXPECT_DOUBLE_EQ(straight.Eye().x, 10 * (3 - 2 * 0.25) * 0.25 * 0.25);
}

TEST(CameraGlide, OrbitTurnsTheShortWayAndScalesTheDistanceGeometrically) {
  // From 10 to 350 the short way is 20 degrees back through 0; averaging the two angles would give
  // 180, the far side.
  EXPECT_NEAR(YawDegrees(InterpolateCamera(Around(10, 5), Around(350, 5), 0.5, kGlideOrbit)), 0, 1e-9);
  EXPECT_NEAR(YawDegrees(InterpolateCamera(Around(0, 5), Around(180, 5), 0.5, kGlideOrbit)), 90, 1e-9)
      << "a half turn goes the positive way";
  const Camera middle = InterpolateCamera(Around(30, 1), Around(30, 100), 0.5, kGlideOrbit);
  // The geometric middle of 1 and 100 is 10, where a linear blend would give 50.5.
  EXPECT_NEAR(cgmath::Distance(middle.Eye(), middle.Target()), 10, 1e-9);
}

TEST(CameraGlide, OrbitFromAViewStraightDownKeepsTheSideViewsYaw) {
  // An eye straight above its target has no horizontal offset and therefore no yaw of its own, so
  // the whole glide uses the other camera's 120 degrees.
  const Camera down = Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45);
  for (const double t : {0.2, 0.5, 0.8}) {
    EXPECT_NEAR(YawDegrees(InterpolateCamera(down, Around(120, 10), t, kGlideOrbit)), 120, 1e-6);
  }
}

TEST(CameraGlide, OppositeUpsGoingStraightTakeTheGoalsUp) {
  const Camera up = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const Camera down = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, -1}, true, 45);
  // Halfway between opposite vectors the blend is zero and gives no direction, so the goal's up
  // stands in.
  EXPECT_EQ(InterpolateCamera(up, down, 0.5, kGlideStraight).Up(), down.Up());
}

TEST(CameraGlide, AnEyeOnItsTargetGlidesStraightAndStaysFinite) {
  // The distance is 0 here, which offers neither a direction to turn from nor a ratio to scale by,
  // so the orbit mode cannot be applied.
  const Camera collapsed = Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45);
  for (const double t : {0.1, 0.5, 0.9}) {
    const Camera glided = InterpolateCamera(collapsed, Around(45, 10), t, kGlideOrbit);
    for (const double value : {glided.Eye().x, glided.Eye().y, glided.Eye().z, glided.Up().x, glided.Up().z}) {
      EXPECT_TRUE(std::isfinite(value));
    }
  }
}

}  // namespace
}  // namespace application
