/*
 * Tests three functions: one turns a vector about an axis, one zooms a camera about an anchor, one
 * pans a view by pixels. Zoom takes a bare camera, while pan takes a view, because a pixel offset
 * has a world length only through a projection and a viewport size. Zoom and pan change the camera
 * in place and return whether they did, so the refusal tests also compare the camera with its
 * earlier value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NavigationFixture.h"
#include "tools/CameraMotion.h"
#include "viewport/View.h"

namespace tools {
namespace {

using test::ExpectNear;
using test::P3;
using test::V3;

struct RotationCase {
  V3 vector;
  V3 axis;
  double degrees;
  V3 expected;
};

TEST(RotateAboutAxisTest, TurnsRightHandedAndKeepsTheAxisComponent) {
  // A quarter turn about z takes x to y. In the half turn, {2, 0, 3} splits into 2 across the
  // axis, which flips to -2, and 3 along it, which stays. A vector lying on the axis must survive
  // an arbitrary angle such as 37.
  const RotationCase cases[] = {
      {{1, 0, 0}, {0, 0, 1}, 90, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, -90, {0, -1, 0}},
      {{0, 1, 0}, {1, 0, 0}, 90, {0, 0, 1}}, {{2, 0, 3}, {0, 0, 1}, 180, {-2, 0, 3}},
      {{0, 0, 5}, {0, 0, 1}, 37, {0, 0, 5}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.degrees);
    ExpectNear(RotateAboutAxis(c.vector, c.axis, c.degrees), c.expected);
  }
}

TEST(ZoomCameraAboutTest, ScalesEyeAndTargetAboutTheAnchor) {
  camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const P3 anchor{1, 2, 0};
  // The scale is passed as a natural logarithm, so log(5/6) multiplies offsets from the anchor by
  // 5/6. The eye is at (-1, -12, 0) from the anchor and lands at about (0.167, -8, 0); the
  // eye-target distance drops from 10 to about 8.33.
  ASSERT_TRUE(ZoomCameraAbout(camera, anchor, std::log(5.0 / 6.0)));
  ExpectNear(camera.Eye(), anchor + (P3{0, -10, 0} - anchor) * (5.0 / 6.0));
  ExpectNear(camera.Target(), anchor + (P3{0, 0, 0} - anchor) * (5.0 / 6.0));
  EXPECT_NEAR(cgmath::Distance(camera.Eye(), camera.Target()), 10 * 5.0 / 6.0, 1e-12);
}

TEST(ZoomCameraAboutTest, KeepsTheDistanceBetweenItsLimits) {
  struct Case {
    double log_scale;
    double distance;
  };
  for (const Case c : {Case{-100, 1e-6}, Case{100, 1e12}}) {
    camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
    // Hitting a limit counts as success: 10 * e^-100 is held at 1e-6 and 10 * e^100 at 1e12, and
    // the call still returns true.
    ASSERT_TRUE(ZoomCameraAbout(camera, {0, 0, 0}, c.log_scale));
    // Dividing by the expected distance makes the tolerance relative; neighbouring doubles near
    // 1e12 are about 1e-4 apart, so an absolute 1e-9 would demand an exact match.
    EXPECT_NEAR(cgmath::Distance(camera.Eye(), camera.Target()) / c.distance, 1, 1e-9);
  }
}

TEST(ZoomCameraAboutTest, RefusesWhatCannotBeScaled) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const camera::Camera good = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const camera::Camera on_target = camera::Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45);
  struct Case {
    const char* name;
    camera::Camera camera;
    P3 anchor;
    double log_scale;
  };
  // In the last row each coordinate is finite, but 1e308 - (-1e308) exceeds the largest double,
  // about 1.8e308, so the eye-target distance overflows to infinity.
  const Case cases[] = {
      {"anchor not finite", good, {nan, 0, 0}, 0.1},
      {"scale not finite", good, {0, 0, 0}, nan},
      {"eye on the target", on_target, {0, 0, 0}, 0.1},
      {"eye far beyond range",
       camera::Camera::MakeCamera({1e308, 0, 0}, {-1e308, 0, 0}, {0, 0, 1}, true, 45),
       {0, 0, 0},
       0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera::Camera camera = c.camera;
    EXPECT_FALSE(ZoomCameraAbout(camera, c.anchor, c.log_scale));
    EXPECT_EQ(camera, c.camera);
  }
}

TEST(PanCameraByPixelsTest, TheSceneAtTheTargetDepthFollowsThePointer) {
  for (const bool perspective : {true, false}) {
    SCOPED_TRACE(perspective);
    test::NavigationView view(camera::Camera::MakeCamera({3, -8, 4}, {1, 1, 0}, {0, 0, 1}, perspective, 50));
    // Copied before the pan, which moves the camera's own target; the same world point has to be
    // projected both times.
    const P3 target = view.GetCamera().Target();
    const auto before = view.ProjectPoint(target);
    ASSERT_TRUE(before);
    ASSERT_TRUE(PanCameraByPixels(view, 30, -12));
    const auto after = view.ProjectPoint(target);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->x - before->x, 30, 1e-3);
    EXPECT_NEAR(after->y - before->y, -12, 1e-3);
    // Eye and target must shift by the same vector, so a pan leaves their distance unchanged.
    EXPECT_NEAR(cgmath::Distance(view.GetCamera().Eye(), view.GetCamera().Target()),
                cgmath::Distance(P3{3, -8, 4}, P3{1, 1, 0}), 1e-9);
  }
}

TEST(PanCameraByPixelsTest, LeavesADegenerateCameraAlone) {
  struct Case {
    const char* name;
    camera::Camera camera;
    cgmath::Size<int32_t> size;
  };
  // The first row has no sight direction, the second has an up vector parallel to the sight and so
  // no sideways direction, and the third has zero height, which leaves no pixel-to-world scale.
  const Case cases[] = {
      {"eye on the target", camera::Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45), {200, 100}},
      {"up along the sight", camera::Camera::MakeCamera({0, 0, 5}, {0, 0, 0}, {0, 0, 1}, true, 45), {200, 100}},
      {"empty viewport", camera::Camera::MakeCamera({0, -5, 0}, {0, 0, 0}, {0, 0, 1}, true, 45), {200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::NavigationView view(c.camera, c.size);
    EXPECT_FALSE(PanCameraByPixels(view, 10, 10));
    EXPECT_EQ(view.GetCamera(), c.camera);
  }
}

}  // namespace
}  // namespace tools
