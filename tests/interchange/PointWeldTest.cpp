// The table of welded points: exactly equal positions find the point they were, whatever the table's growth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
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

// The positions found side by side get what they get one after another, points added in the same order, also after
// points found before and in a table made for fewer points: a hundred thousand distinct positions met three times in
// scrambled order, with -0 beside +0 and NaNs among them.
TEST(PointWeldTest, PositionsFoundSideBySideGetWhatTheyGetOneAfterAnother) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::vector<Point> earlier;
  for (int i = 0; i < 1000; ++i) earlier.push_back({i * 3.0, 1, 2});
  std::vector<Point> given;
  uint64_t state = 99;
  for (int i = 0; i < 300'000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto k = static_cast<int>((state >> 33) % 100'000);
    const double x = k % 10 != 0 ? k * 1.5 : i % 2 == 0 ? -0.0 : 0.0;
    given.push_back(k % 997 == 0 ? Point{kNaN, 0, 0} : Point{x, k * 0.25, 0});
  }
  std::vector<uint64_t> hashes;
  for (const Point& point : given) hashes.push_back(PointWeld::HashOf(point));
  struct Case {
    std::string name;
    size_t earlier;
    size_t room;
  };
  const std::vector<Case> cases = {{"into an empty table", 0, given.size()},
                                   {"after earlier points", earlier.size(), given.size()},
                                   {"into a table made for fewer", earlier.size(), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::span<const Point> before(earlier.data(), c.earlier);
    PointWeld one_by_one;
    one_by_one.Reset(c.room);
    std::vector<Point> expected_points;
    for (const Point& point : before) one_by_one.FindOrAdd(point, PointWeld::HashOf(point), expected_points);
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < given.size(); ++i)
      expected.push_back(one_by_one.FindOrAdd(given[i], hashes[i], expected_points));

    PointWeld side_by_side;
    side_by_side.Reset(c.room);
    std::vector<Point> points;
    for (const Point& point : before) side_by_side.FindOrAdd(point, PointWeld::HashOf(point), points);
    std::vector<uint32_t> found(given.size());
    side_by_side.FindOrAddAll(given, hashes, points, found);

    EXPECT_TRUE(found == expected);
    // A NaN equals nothing, itself included: the points are compared by their bytes.
    ASSERT_EQ(points.size(), expected_points.size());
    EXPECT_EQ(std::memcmp(points.data(), expected_points.data(), sizeof(Point) * points.size()), 0);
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
