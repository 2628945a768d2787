// Tests of the boundary offset's arc centres, loop trimming and source segments.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "edits/detail/OffsetCurveSupport.h"

namespace model::detail {
namespace {

// `count` segments of curve 5 along the unit circle about (2, 3), from angle 0 in steps of 0.3 radians.
OffsetPlanePath CircleSegments(int count) {
  OffsetPlanePath path;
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
    ASSERT_EQ(centres.contains(5), c.centred);
    if (c.centred) {
      EXPECT_NEAR(centres.at(5).x, 2.0, 1e-12);
      EXPECT_NEAR(centres.at(5).y, 3.0, 1e-12);
    }
  }
}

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
    EXPECT_TRUE(TrimPolylineLoops(polyline));
    EXPECT_EQ(polyline, c.trimmed);
  }
}

TEST(OffsetCurveSupportTest, SourceSegments) {
  const std::vector<OffsetRawPath> raw{OffsetRawPath{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {1, 2, 3, 4}}};
  struct Case {
    OffsetPoint a;
    OffsetPoint b;
    std::optional<size_t> segment;
  };
  const std::vector<Case> cases = {
      {{1, 0}, {3, 0}, 0u},
      {{4, 1}, {4, 3 + 5e-8}, 1u},
      {{0, 3}, {0, 1}, 3u},
      {{1, 0}, {1, 2}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSourceSegment(raw, true, 0, 2, c.a, c.b), c.segment) << c.a.x << "," << c.a.y;
  }
}

}  // namespace
}  // namespace model::detail
