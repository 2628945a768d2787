#include <gtest/gtest.h>

#include "detail/ScreenGeometry.h"

namespace {

using viewport::detail::ClosestPointToLine;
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
    float t = -1;
    EXPECT_FLOAT_EQ(ScreenDistanceToSegment(c.point, c.start, c.end, &t), c.distance);
    EXPECT_FLOAT_EQ(t, c.t);
  }
}

TEST(ScreenGeometryTest, ClosestPointOnSkewLinesAndNoneForParallel) {
  // Line A along x through the origin, line B along y at height 2 through x = 3.
  const auto closest = ClosestPointToLine({-5, 0, 0}, {2, 0, 0}, {3, 7, 2}, {0, 1, 0});
  ASSERT_TRUE(closest.has_value());
  EXPECT_NEAR(closest->x, 3, 1e-12);
  EXPECT_NEAR(closest->y, 0, 1e-12);
  EXPECT_NEAR(closest->z, 0, 1e-12);

  EXPECT_FALSE(ClosestPointToLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-3, 0, 0}).has_value());
}

}  // namespace
