/*
 * Checks two geometry helpers on fixed coordinates: one places the vertices of a regular polygon,
 * the other thins a drawn stroke to a number of segments. The cases concentrate on where a shape
 * stops being usable and on which samples survive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "tools/RegularPolygon.h"
#include "tools/StrokeSimplification.h"

namespace {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

TEST(RegularPolygon, VerticesStartOnTheFirstAxisAndTurnTowardTheSecond) {
  const auto square = tools::MakeRegularPolygon({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 2, 4);
  ASSERT_TRUE(square.has_value());
  // From the centre (1, 1, 0), radius 2 along x gives (3, 1, 0); a quarter turn toward y gives (1,
  // 3, 0).
  const std::vector<P3> expected{{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}};
  ASSERT_EQ(square->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_LT(cgmath::Distance((*square)[i], expected[i]), 1e-12) << i;
  const auto circle = tools::MakeRegularPolygon({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 24);
  ASSERT_TRUE(circle.has_value());
  EXPECT_EQ(circle->size(), 24u);
  for (const P3& vertex : *circle) EXPECT_NEAR(cgmath::Length(cgmath::AsVector(vertex)), 1, 1e-12);
}

TEST(RegularPolygon, NoShapeForAVanishingOrOverflowingRadius) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  for (const double radius : {0.0, 1e-9, -1.0, kInfinity, std::nan("")}) {
    SCOPED_TRACE(radius);
    EXPECT_FALSE(tools::MakeRegularPolygon({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, radius, 6).has_value());
  }
  // Vertices beyond the range of doubles, or within 1e-9 of each other, make no shape either.
  EXPECT_FALSE(tools::MakeRegularPolygon({1e308, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1e308, 6).has_value());
  // Neighbouring vertices are 2r·sin(π/n) apart: about 8.7e-10 for 360 sides, just under the
  // limit, and about 5.2e-9 for 60 sides.
  EXPECT_FALSE(tools::MakeRegularPolygon({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5e-8, 360).has_value());
  EXPECT_TRUE(tools::MakeRegularPolygon({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5e-8, 60).has_value());
}

TEST(StrokeSimplification, KeepsTheEndsPinsAndFarthestSamples) {
  // A flat run with one spike at index 3 and a pinned sample at index 5.
  const std::vector<P3> stroke{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  const std::vector<size_t> pins{5};
  struct Case {
    uint64_t segments;
    std::vector<P3> expected;
  };
  // A pin is kept even beyond the budget, so one segment still gives three points. With three
  // segments, the ends and the pin use two and the last goes to the spike, the farthest sample
  // from the line.
  const Case cases[] = {
      {0, {}},
      {1, {{0, 0, 0}, {5, 0, 0}, {6, 0, 0}}},
      {3, {{0, 0, 0}, {3, 2, 0}, {5, 0, 0}, {6, 0, 0}}},
      {6, stroke},
      {9, stroke},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments);
    EXPECT_EQ(tools::SimplifyStroke(stroke, pins, c.segments), c.expected);
  }
  EXPECT_TRUE(tools::SimplifyStroke(std::vector<P3>{{0, 0, 0}}, {}, 3).empty());
}

TEST(StrokeSimplification, DropsSamplesThatRepeatThePreviousOne) {
  const std::vector<P3> closed{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  // The last sample equals the first but not its predecessor, so it is kept: three segments have
  // four points.
  EXPECT_EQ(tools::SimplifyStroke(closed, {}, 3).size(), 4u);
  const std::vector<P3> repeated{{0, 0, 0}, {0, 0, 1e-12}, {1, 0, 0}, {2, 1, 0}};
  // The pinned sample lies 1e-12 from the first and is dropped, and {1, 0, 0} does not take its
  // place in the result.
  EXPECT_EQ(tools::SimplifyStroke(repeated, std::vector<size_t>{1}, 2), (std::vector<P3>{{0, 0, 0}, {2, 1, 0}}));
}

}  // namespace
