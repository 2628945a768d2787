#include <gtest/gtest.h>

#include <vector>

#include "drawing/BoxEdges.h"

namespace {

using Point = cgmath::Point3<double>;
using Transform = cgmath::Affine3<double>;

// Corners are numbered by bits 0, 1, 2 choosing the maximum x, y, z; each edge runs from the lower number.
TEST(BoxEdgesTest, TwelveEdgesInCornerOrderUnderTheTransform) {
  const cgmath::BBox3<double> box{{0, 0, 0}, {1, 2, 3}};
  const Transform shift = Transform::Translation({10, 20, 30});
  std::vector<Point> segments{{-1, -1, -1}, {-2, -2, -2}};
  drawing::AppendBoxEdges(box, shift, segments);

  const auto c = [&](int i) { return shift(box.Corner(i)); };
  const std::vector<Point> expected{{-1, -1, -1}, {-2, -2, -2},  // what was there stays first
                                    c(0),         c(1),         c(0), c(2), c(0), c(4), c(1), c(3),
                                    c(1),         c(5),         c(2), c(3), c(2), c(6), c(3), c(7),
                                    c(4),         c(5),         c(4), c(6), c(5), c(7), c(6), c(7)};
  EXPECT_EQ(segments, expected);
  EXPECT_EQ(segments[2], (Point{10, 20, 30}));
  EXPECT_EQ(segments[3], (Point{11, 20, 30}));
}

// A turn moves the corners themselves, not only the box around them.
TEST(BoxEdgesTest, TurnedBoxKeepsItsCornersOnTheTurnedAxes) {
  const cgmath::BBox3<double> box{{0, 0, 0}, {2, 1, 1}};
  const Transform quarter_turn{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {}};
  std::vector<Point> segments;
  drawing::AppendBoxEdges(box, quarter_turn, segments);
  ASSERT_EQ(segments.size(), 24u);
  EXPECT_EQ(segments[0], (Point{0, 0, 0}));
  EXPECT_EQ(segments[1], (Point{0, 2, 0}));  // the x edge of length 2 now runs along y
  EXPECT_EQ(segments[3], (Point{-1, 0, 0}));
}

}  // namespace
