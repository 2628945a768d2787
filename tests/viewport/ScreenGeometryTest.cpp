/*
 * Checks the pixel and line geometry behind picking against hand-computed values: the distance
 * from a point to a screen segment, the foot of the pointer on a line's screen image, and the
 * closest point between two lines in space. The first two run through tables of cases, with a
 * trace naming the row that fails. Inputs without a usable answer, such as a line seen end-on or
 * parallel lines, must give an empty optional rather than a made-up point.
 */
#include <gtest/gtest.h>

#include <optional>

#include "detail/ScreenGeometry.h"
#include "viewport/View.h"

namespace {

using viewport::detail::ClosestPointToLine;
using viewport::detail::PointerOnScreenLine;
using viewport::detail::ScreenDistanceToSegment;

TEST(ScreenGeometryTest, DistanceToSegmentClampsToItsEnds) {
  struct Case {
    const char* name;
    cgmath::Point2<float> point, start, end;
    float distance, t;
  };
  const Case cases[] = {
      {"foot inside", {5, 3}, {0, 0}, {10, 0}, 3, 0.5f},
      {"beyond the end", {13, 4}, {0, 0}, {10, 0}, 5, 1},
      {"before the start", {-3, -4}, {0, 0}, {10, 0}, 5, 0},
      {"degenerate segment", {3, 4}, {0, 0}, {0, 0}, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts outside the range 0 to 1, so a call that never writes t fails the check.
    float t = -1;
    EXPECT_FLOAT_EQ(ScreenDistanceToSegment(c.point, c.start, c.end, &t), c.distance);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST(ScreenGeometryTest, PointerDropsOntoTheScreenImageOfALine) {
  // Looking along +y from 10 units away with a 90 degree view: x = 1 on the eye's distance is 10 pixels.
  viewport::View view;
  view.SetViewportSize({200, 200}, {200, 200}, 1);
  view.GetCamera() = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  struct Case {
    const char* name;
    cgmath::Point3<double> point;
    cgmath::Vector3<double> direction;
    std::optional<cgmath::Point2<float>> foot;
  };
  // The x axis shows as the horizontal row 100, so the pointer at (130, 40) drops straight down to
  // (130, 100). Neither the start point nor the sign or length of the direction may change that.
  const Case cases[] = {
      {"across the screen", {0, 0, 0}, {1, 0, 0}, cgmath::Point2<float>{130, 100}},
      {"either way along the line", {2, 0, 0}, {-3, 0, 0}, cgmath::Point2<float>{130, 100}},
      {"seen end-on", {0, 0, 0}, {0, 1, 0}, std::nullopt},
      {"behind the eye", {0, -20, 0}, {1, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<cgmath::Point2<float>> foot = PointerOnScreenLine(view, {130, 40}, c.point, c.direction);
    ASSERT_EQ(foot.has_value(), c.foot.has_value());
    if (!foot) continue;
    EXPECT_FLOAT_EQ(foot->x, c.foot->x);
    EXPECT_FLOAT_EQ(foot->y, c.foot->y);
  }
}

TEST(ScreenGeometryTest, ClosestPointOnSkewLinesAndNoneForParallel) {
  // Line A along x through the origin, line B along y at height 2 through x = 3.
  const auto closest = ClosestPointToLine({-5, 0, 0}, {2, 0, 0}, {3, 7, 2}, {0, 1, 0});
  ASSERT_TRUE(closest.has_value());
  EXPECT_NEAR(closest->x, 3, 1e-12);
  EXPECT_NEAR(closest->y, 0, 1e-12);
  EXPECT_NEAR(closest->z, 0, 1e-12);

  // Opposite directions of different length are still parallel.
  EXPECT_FALSE(ClosestPointToLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-3, 0, 0}).has_value());
}

}  // namespace
