// The table of welded points: exactly equal positions find the point they were, whatever the table's growth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "detail/PointWeld.h"

namespace interchange::detail {
namespace {

using Point = PointWeld::Point;

// Adds the points in order to a table made for `room` points; returns the index each found or was given.
std::vector<uint32_t> Weld(const std::vector<Point>& given, size_t room, std::vector<Point>& points) {
  PointWeld weld;
  weld.Reset(room);
  std::vector<uint32_t> indices;
  for (const Point& point : given) indices.push_back(weld.FindOrAdd(point, PointWeld::HashOf(point), points));
  return indices;
}

TEST(PointWeldTest, EqualPositionsFindTheirPointAndOthersAreAdded) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    std::vector<Point> given;
    std::vector<uint32_t> indices;
    size_t points;
  };
  const std::vector<Case> cases = {
      {"repeats", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}}, {0, 1, 0, 1}, 2},
      {"one coordinate apart", {{1, 2, 3}, {1, 2, std::nextafter(3.0, 4.0)}}, {0, 1}, 2},
      {"negative and positive zero", {{0, -0.0, 1}, {-0.0, 0, 1}, {0, 0, 1}}, {0, 0, 0}, 1},
      {"not a number welds with nothing", {{kNaN, 0, 0}, {kNaN, 0, 0}, {1, 0, 0}}, {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point> points;
    EXPECT_EQ(Weld(c.given, c.given.size(), points), c.indices);
    EXPECT_EQ(points.size(), c.points);
  }
}

// A table made for fewer points than come grows and still finds every earlier one.
TEST(PointWeldTest, ATableMadeForFewerPointsGrowsAndKeepsThem) {
  std::vector<Point> given;
  for (int i = 0; i < 1000; ++i) given.push_back({i * 0.5, -i * 0.25, 3.0});
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 1000; ++i) expected.push_back(i);
  given.insert(given.end(), given.begin(), given.end());
  expected.insert(expected.end(), expected.begin(), expected.end());
  std::vector<Point> points;
  EXPECT_EQ(Weld(given, 3, points), expected);
  EXPECT_EQ(points.size(), 1000u);
}

}  // namespace
}  // namespace interchange::detail
