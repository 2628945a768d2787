// Tests of the Newell normal of a polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/geometry/PolygonNormal.h"

namespace geometry {
namespace {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

// Reversing the order of travel flips the sign, as the two squares show. In the vertical triangle
// the edges (0, 1, 0) and (0, 0, 1) have the cross product (1, 0, 0), wherever the triangle lies.
TEST(PolygonNormalTest, FollowsTheRightHandRuleAroundTheOrderOfTravel) {
  struct Row {
    const char* name;
    std::vector<P> points;
    V expected;
  };
  // A repeated closing point adds an edge of no length, which changes nothing. The L turns the
  // other way at (1, 1, 3), but the sum over all its edges still points up.
  const std::vector<Row> rows = {
      {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
      {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
      {"closing point repeated", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 1}},
      {"vertical triangle far from the origin", {{100, 5, 0}, {100, 6, 0}, {100, 5, 1}}, {1, 0, 0}},
      {"concave L", {{0, 0, 3}, {2, 0, 3}, {2, 1, 3}, {1, 1, 3}, {1, 2, 3}, {0, 2, 3}}, {0, 0, 1}},
      {"tiny but real", {{0, 0, 0}, {1e-7, 0, 0}, {1e-7, 1e-7, 0}, {0, 1e-7, 0}}, {0, 0, 1}},
      {"tiny triangle, large against its perimeter", {{0, 0, 0}, {1e-7, 0, 0}, {0, 1e-7, 0}}, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto normal = geometry::PolygonNormal(row.points);
    ASSERT_TRUE(normal.has_value());
    // Comparing with unit vectors checks the length of the normal as well as its direction.
    EXPECT_NEAR(normal->x, row.expected.x, 1e-12);
    EXPECT_NEAR(normal->y, row.expected.y, 1e-12);
    EXPECT_NEAR(normal->z, row.expected.z, 1e-12);
  }
}

TEST(PolygonNormalTest, DegeneratePolygonsHaveNone) {
  const double nan = std::nan("");
  struct Row {
    const char* name;
    std::vector<P> points;
  };
  // Size is judged against the perimeter: a triangle with both legs 1e-7 has a normal, while legs
  // of 1 and 1e-13 are too thin for one. In "infinite" each coordinate is finite, but products of
  // 1e308 overflow.
  const std::vector<Row> rows = {
      {"empty", {}},
      {"two points", {{0, 0, 0}, {1, 0, 0}}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
      {"all the same point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
      {"rounding noise on a long line", {{0, 0, 0}, {1000, 0, 0}, {2000, 1e-18, 0}}},
      {"thin triangle, small against its perimeter", {{0, 0, 0}, {1, 0, 0}, {0, 1e-13, 0}}},
      {"not finite", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}}},
      {"infinite", {{0, 0, 0}, {1e308, 0, 0}, {1e308, 1e308, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(geometry::PolygonNormal(row.points).has_value());
  }
}

}  // namespace
}  // namespace geometry
