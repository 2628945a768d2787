#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drawing/ClipLineToView.h"

namespace {

using camera::Camera;
using drawing::ClipLineToView;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

constexpr cgmath::Size<int32_t> kView{960, 640};
constexpr double kNear = 1e-9;

// Looking along +Y from 10 units away; field of view 90, so at the target the view is 20 units high.
camera::Camera LookAlongY(bool perspective) {
  return camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, perspective, 90);
}

TEST(ClipLineToViewTest, NothingForDegenerateInput) {
  struct Case {
    const char* name;
    Vector direction;
    cgmath::Size<int32_t> size;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"zero direction", {0, 0, 0}, kView},
      {"non-finite direction", {nan, 0, 0}, kView},
      {"empty viewport", {1, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ClipLineToView({0, 0, 0}, c.direction, LookAlongY(true), c.size, kNear).has_value());
  }
}

// A line across the view at the target's depth spans the visible width plus 16 pixels each side: the view is
// 20 units high over 640 pixels, so 496 pixels from the centre are 15.5 units.
TEST(ClipLineToViewTest, LineAcrossTheViewSpansItsWidthPlusMargin) {
  for (const bool perspective : {true, false}) {
    SCOPED_TRACE(perspective);
    const auto segment = ClipLineToView({3, 0, 1}, {-2, 0, 0}, LookAlongY(perspective), kView, kNear);
    ASSERT_TRUE(segment.has_value());
    EXPECT_NEAR(segment->start.x, 15.5, 1e-9);
    EXPECT_NEAR(segment->end.x, -15.5, 1e-9);
    EXPECT_NEAR(segment->start.z, 1.0, 1e-12);
  }
}

TEST(ClipLineToViewTest, LinesOutsideTheViewShowNothing) {
  struct Case {
    const char* name;
    bool perspective;
    Point point;
    Vector direction;
  };
  const Case cases[] = {
      {"above the view", true, {0, 0, 12}, {1, 0, 0}},
      {"behind the eye", true, {0, -20, 0}, {1, 0, 0}},
      {"above the parallel view", false, {0, 0, 12}, {1, 0, 0}},
      {"parallel view, end-on", false, {0, 0, 0}, {0, 1, 0}},
      {"perspective, through the eye along the view", true, {0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ClipLineToView(c.point, c.direction, LookAlongY(c.perspective), kView, kNear).has_value());
  }
}

// A line receding from the eye starts at the near side plane and ends where it is no more than a quarter pixel
// from its vanishing point along either screen axis (the centre of the view for a line along the view direction).
TEST(ClipLineToViewTest, RecedingLineEndsAQuarterPixelFromItsVanishingPoint) {
  const camera::Camera camera = LookAlongY(true);
  for (const Vector direction : {Vector{0, 1, 0}, Vector{0, -3, 0}}) {
    const auto segment = ClipLineToView({2, 0, -1}, direction, camera, kView, kNear);
    ASSERT_TRUE(segment.has_value());
    const Point far = direction.y > 0 ? segment->end : segment->start;
    const double depth = far.y + 10;
    const double pixels_from_centre =
        std::max(std::abs(far.x), std::abs(far.z)) / depth * 320.0;  // tan(45 degrees) = 1
    EXPECT_NEAR(pixels_from_centre, 0.25, 1e-6);
    // The near end lies on the side plane moved 16 pixels out: x / depth = 496 / 320.
    const Point near = direction.y > 0 ? segment->start : segment->end;
    EXPECT_NEAR(near.x / (near.y + 10), 496.0 / 320.0, 1e-9);
  }
}

TEST(ClipLineToViewTest, MinimumDepthCutsAPerspectiveLine) {
  // A line through the eye's side, across the view direction, diagonally toward the eye.
  const auto segment = ClipLineToView({0, 0, 0}, {0, -1, 0.01}, LookAlongY(true), kView, 5.0);
  ASSERT_TRUE(segment.has_value());
  EXPECT_NEAR(std::min(segment->start.y, segment->end.y) + 10, 5.0, 1e-9);
}

}  // namespace
