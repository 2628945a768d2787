/*
 * Checks a boundary made of an optional box and a transform that places it in the world: the
 * segments drawn for its edges, and whether an infinite line meets the placed box. Most tests
 * share one turned and shifted box, so mixing up box and world coordinates gives wrong numbers.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "application/selection/ContextBoundary.h"

namespace application::context_boundary_test {
namespace {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;
using Transform = cgmath::Affine3<double>;

// A box from (0, 0, 0) to (1, 2, 3) turned a quarter about z and moved to (10, 0, 0).
ContextBoundary TurnedBoundary() {
  // The first three arguments are the images of the axes and the last is the shift, so corner (1,
  // 2, 3) lands on (10 - 2, 1, 3) = (8, 1, 3).
  return {cgmath::BBox3<double>::FromCorners({0, 0, 0}, {1, 2, 3}),
          Transform({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0})};
}

TEST(ContextBoundaryTest, WithoutABoxThereAreNoEdgesAndNothingHits) {
  const ContextBoundary boundary;
  EXPECT_TRUE(boundary.EdgeSegments().empty());
  EXPECT_FALSE(boundary.HitByLine({{0, 0, 0}, {1, 0, 0}}));
}

TEST(ContextBoundaryTest, TheTwelveEdgesComeInCornerOrderPlacedByTheTransform) {
  const ContextBoundary boundary = TurnedBoundary();
  // The corners of each pair differ in exactly one bit of their index, lower index first: corner 1
  // (001) joins 3 (011) and 5 (101).
  const std::pair<int, int> order[] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                       {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
  const std::vector<P3> segments = boundary.EdgeSegments();
  // Stops here on a wrong count, since the loop below indexes all 24 points.
  ASSERT_EQ(segments.size(), 24u);
  for (size_t edge = 0; edge < 12; ++edge) {
    EXPECT_EQ(segments[2 * edge], boundary.transform(boundary.box->Corner(order[edge].first))) << edge;
    EXPECT_EQ(segments[2 * edge + 1], boundary.transform(boundary.box->Corner(order[edge].second))) << edge;
  }
  // Corner 1 is the box's (1, 0, 0), which the quarter turn takes to (10, 1, 0).
  EXPECT_EQ(segments[1], (P3{10, 1, 0}));
}

TEST(ContextBoundaryTest, TheWholeLineIsTestedAgainstThePlacedBox) {
  // In the world the box spans x from 8 to 10, y from 0 to 1 and z from 0 to 3.
  const ContextBoundary boundary = TurnedBoundary();
  // A face counts as part of the box, and points behind the ray's origin count as well. The
  // diagonal from x = 7 is within x for t from 1 to 3 and within y from 1 to 2, so it hits; from x
  // = 5 the x range is 3 to 5 and the two never overlap.
  const struct {
    const char* name;
    cgmath::Ray<double> line;
    bool hit;
  } cases[] = {
      {"through the middle", {{9, 0.5, -5}, {0, 0, 1}}, true},
      {"behind the origin", {{9, 0.5, 10}, {0, 0, 1}}, true},
      {"beside the placed box", {{0.5, 1, -5}, {0, 0, 1}}, false},
      {"parallel inside a slab", {{9, 0.5, 1}, {1, 0, 0}}, true},
      {"parallel outside a slab", {{9, 0.5, 4}, {1, 0, 0}}, false},
      {"along a face", {{8, 0.5, -1}, {0, 0, 1}}, true},
      {"diagonal through", {{7, -1, 1}, {1, 1, 0}}, true},
      {"diagonal missing", {{5, -1, 1}, {1, 1, 0}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(boundary.HitByLine(c.line), c.hit) << c.name;
}

}  // namespace
}  // namespace application::context_boundary_test
