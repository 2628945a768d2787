// Joining edge segments into straight runs: which chains join, which stay apart, and that every point drawn before
// is drawn after.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "detail/EdgeRuns.h"

namespace {

using render::EdgePoint;
using Point = std::array<float, 3>;
using Segment = std::pair<Point, Point>;

// Feeds hand-written segment lists to JoinEdgeRuns and compares the results as sets, so neither
// the order of the runs nor the direction of each matters. PointsOf flattens segments into the
// list the function takes, two consecutive points a segment, and SegmentsOf pairs such a list up
// again. A set drops duplicates, so the tests also check the point count, which a run returned
// twice would change.
constexpr std::array<float, 4> kBlack{0, 0, 0, 1};
constexpr std::array<float, 4> kRed{1, 0, 0, 1};

std::vector<EdgePoint> PointsOf(const std::vector<Segment>& segments, std::array<float, 4> colour = kBlack) {
  std::vector<EdgePoint> points;
  for (const auto& [a, b] : segments) {
    points.push_back({.position = a, .color = colour});
    points.push_back({.position = b, .color = colour});
  }
  return points;
}

// Each segment with its ends in order, so that a run read either way compares equal.
std::set<Segment> SegmentsOf(const std::vector<EdgePoint>& points) {
  std::set<Segment> segments;
  // Written as i + 1 < size because size() - 1 would wrap round on an empty list. With three
  // points only i = 0 passes, so an unpaired last point is skipped.
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    // Arrays compare by x, then y, then z: (2,0,0)-(1,0,0) is stored as (1,0,0)-(2,0,0). The
    // coordinates must match exactly, with no tolerance.
    segments.insert(std::minmax(points[i].position, points[i + 1].position));
  }
  return segments;
}

TEST(EdgeRuns, JoinsOnlyStraightUnambiguousChains) {
  const struct {
    std::string name;
    std::vector<Segment> segments;
    // Expected runs don't pass through SegmentsOf, so each must be written with its smaller end
    // first or it can never match.
    std::set<Segment> runs;
  } cases[] = {
      {"three in a row, one reversed",
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}},
       {{{0, 0, 0}, {3, 0, 0}}}},
      {"a slanted row in space", {{{0, 0, 0}, {1, 2, 3}}, {{1, 2, 3}, {2, 4, 6}}}, {{{0, 0, 0}, {2, 4, 6}}}},
      {"a corner stays apart",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
      {"a slight bend stays apart",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0.001f, 0}}},
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0.001f, 0}}}},
      {"a crossing joins both ways through",
       {{{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}},
       {{{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}}},
      {"a branch leaves the through line whole",
       {{{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}},
       {{{-1, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}}},
      {"two that could continue one: none joins",
       {{{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
       {{{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}}},
      {"folding back along itself stays apart",
       {{{0, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}},
       {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}}},
      {"a point-sized segment stays apart from the line through it",
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
       {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EdgePoint> joined = render::detail::JoinEdgeRuns(PointsOf(c.segments));
    // Two points a run: the three segments in a row go in as six points and must come back as two.
    EXPECT_EQ(joined.size(), 2 * c.runs.size());
    EXPECT_EQ(SegmentsOf(joined), c.runs);
  }
}

TEST(EdgeRuns, KeepsEachRunsColourAndFlagAndJoinsNoColourChange) {
  std::vector<EdgePoint> points = PointsOf({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}}, kRed);
  // PointsOf leaves this field at its default, so it is set here on both ends of each segment.
  for (EdgePoint& point : points) point.explicit_color = 1.0f;
  std::vector<EdgePoint> joined = render::detail::JoinEdgeRuns(points);
  // Stops the test on a wrong count; on an empty result the loop below would check nothing.
  ASSERT_EQ(joined.size(), 2u);
  for (const EdgePoint& point : joined) {
    EXPECT_EQ(point.color, kRed);
    EXPECT_EQ(point.explicit_color, 1.0f);
  }

  // The two segments lie on one line and meet at (1,0,0), so colour alone keeps them apart.
  std::vector<EdgePoint> mixed = PointsOf({{{0, 0, 0}, {1, 0, 0}}}, kRed);
  const std::vector<EdgePoint> black = PointsOf({{{1, 0, 0}, {2, 0, 0}}});
  mixed.insert(mixed.end(), black.begin(), black.end());
  joined = render::detail::JoinEdgeRuns(mixed);
  ASSERT_EQ(joined.size(), 4u);
  EXPECT_EQ(SegmentsOf(joined), SegmentsOf(mixed));
}

// A grid of unit squares, the way a planar grid's edges come: every line one run, and a last unpaired point left out.
TEST(EdgeRuns, AGridBecomesOneRunALine) {
  constexpr int kSquares = 20;
  std::vector<Segment> segments;
  for (int line = 0; line <= kSquares; ++line) {
    for (int step = 0; step < kSquares; ++step) {
      // Whole numbers this small are exact in a float, so neighbouring segments get identical
      // shared ends.
      const auto l = static_cast<float>(line);
      const auto s = static_cast<float>(step);
      segments.push_back({{s, l, 0}, {s + 1, l, 0}});
      segments.push_back({{l, s, 0}, {l, s + 1, 0}});
    }
  }
  std::vector<EdgePoint> points = PointsOf(segments);
  points.push_back({.position = {5, 5, 5}});
  const std::vector<EdgePoint> joined = render::detail::JoinEdgeRuns(points);
  std::set<Segment> lines;
  for (int line = 0; line <= kSquares; ++line) {
    const auto l = static_cast<float>(line);
    lines.insert({{0, l, 0}, {kSquares, l, 0}});
    lines.insert({{l, 0, 0}, {l, kSquares, 0}});
  }
  // 21 lines each way make 42 runs, so 84 points remain of the 1681 passed in.
  EXPECT_EQ(joined.size(), 2 * lines.size());
  EXPECT_EQ(SegmentsOf(joined), lines);
}

}  // namespace
