// Tests of the boundary offset's arc centres, loop trimming and source segments.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "edits/detail/OffsetCurveSupport.h"

namespace model::detail {
namespace {

// `count` segments of curve 5 along the unit circle about (2, 3), from angle 0 in steps of 0.3 radians.
OffsetPlanePath CircleSegments(int count) {
  OffsetPlanePath path;
  // One more point than segments, so the last point adds no curve: a count of 3 gives four points
  // and three 5s.
  for (int i = 0; i <= count; ++i) {
    path.points.push_back({2 + std::cos(0.3 * i), 3 + std::sin(0.3 * i)});
    if (i < count) path.curves.push_back(5);
  }
  return path;
}

TEST(OffsetCurveSupportTest, ArcCentres) {
  struct Case {
    const char* name;
    OffsetPlanePath path;
    bool centred;
  };
  OffsetPlanePath off_circle = CircleSegments(4);
  // Four segments are enough by number, as the three-segment case shows, so the shifted middle
  // point alone must cost the curve its centre.
  off_circle.points[2].x += 1e-5;
  const std::vector<Case> cases = {
      {"three segments on a circle", CircleSegments(3), true},
      {"two segments", CircleSegments(2), false},
      {"collinear segments", OffsetPlanePath{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {5, 5, 5}}, false},
      {"a point off the circle", off_circle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OffsetPlanePath> paths{c.path};
    const auto centres = FitArcCentres(paths, false);
    // A curve without a fitted centre has no entry at all. Stopping here on a mismatch keeps at(5)
    // below from throwing.
    ASSERT_EQ(centres.contains(5), c.centred);
    if (c.centred) {
      EXPECT_NEAR(centres.at(5).x, 2.0, 1e-12);
      EXPECT_NEAR(centres.at(5).y, 3.0, 1e-12);
    }
  }
}

// A loop is replaced by the point where the polyline meets itself. In the first case the last
// segment runs down x = 1 and cuts the first at (1, 0), so the three points between them give way
// to that one. When the end itself lies on the first segment, both the meeting point and the end
// stay, which leaves (1, 0) twice.
TEST(OffsetCurveSupportTest, LoopTrimming) {
  struct Case {
    const char* name;
    std::vector<OffsetPoint> polyline;
    std::vector<OffsetPoint> trimmed;
  };
  const std::vector<Case> cases = {
      {"one crossing", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, -1}}, {{0, 0}, {1, 0}, {1, -1}}},
      {"no crossing", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"collinear run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"end touching the first segment", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}, {{0, 0}, {1, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OffsetPoint> polyline = c.polyline;
    // Trims in place, hence the copy above, and also returns true when there was nothing to cut.
    EXPECT_TRUE(TrimPolylineLoops(polyline));
    EXPECT_EQ(polyline, c.trimmed);
  }
}

TEST(OffsetCurveSupportTest, SourceSegments) {
  // A square path, and a second square whose bottom lies on the first one's.
  const std::vector<OffsetRawPath> raw{OffsetRawPath{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {1, 2, 3, 4}},
                                       OffsetRawPath{{{4, 4}, {0, 4}, {0, 0}, {4, 0}}, {5, 6, 7, 8}}};
  // Segment 3 of each path joins its last point back to its first. The lookup from (0, 3) to (0,
  // 1) relies on that closing side being included.
  const SourceSegments sources(raw, true);
  using Found = std::optional<std::pair<size_t, size_t>>;
  struct Case {
    OffsetPoint a;
    OffsetPoint b;
    size_t hint_path;
    size_t hint_segment;
    Found found;
  };
  const std::vector<Case> cases = {
      {{1, 0}, {3, 0}, 0, 2, Found({0, 0})},
      {{4, 1}, {4, 3 + 5e-8}, 0, 2, Found({0, 1})},
      {{0, 3}, {0, 1}, 0, 2, Found({0, 3})},
      {{1, 0}, {1, 2}, 0, 2, std::nullopt},
      // Held by both paths: the hint's path comes first, else the first path.
      {{1, 0}, {3, 0}, 1, 0, Found({1, 2})},
      {{1, 0}, {3, 0}, 7, 0, Found({0, 0})},
  };
  // The hint only sets a preference: hint segment 2 is the top side, yet the bottom, right and
  // left are still found. Both ends must lie on one segment, so (1, 0) to (1, 2) finds none.
  for (const Case& c : cases) {
    const std::optional<SourceSegments::Found> found = sources.Find(c.hint_path, c.hint_segment, c.a, c.b);
    EXPECT_EQ(found ? Found({found->path, found->segment}) : std::nullopt, c.found)
        << c.a.x << "," << c.a.y << " from path " << c.hint_path;
  }
}

}  // namespace
}  // namespace model::detail
