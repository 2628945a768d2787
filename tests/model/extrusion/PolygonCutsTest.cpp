// Tests of polygon cuts: plane crossings, the segments two polygons share, boundary contact and the intersection
// test.
#include <gtest/gtest.h>

#include <vector>

#include "extrusion/ShellShapes.h"
#include "extrusion/detail/PolygonCuts.h"

namespace model::detail::extrusion::shapes {
namespace {

// The square x in [x0, x1], z in [z0, z1] in the plane y = y.
PolygonSet UprightSquare(double x0, double x1, double z0, double z1, double y = 0.5) {
  return {{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}};
}

// The expected lists also fix the order of the points, which follows the loop. An edge lying in
// the plane gives its two ends once each, although the neighbouring edges touch the plane at the
// same points.
TEST(PlaneCrossingsTest, AddsLoopPointsOnThePlaneOnceAndProperCrossings) {
  const Plane ground = MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  struct Row {
    const char* name;
    Loop loop;
    std::vector<P3> expected;
  };
  const Row rows[] = {
      {"edge lying in the plane", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}}},
      {"two proper crossings", {{0, 0, -1}, {1, 0, 1}, {2, 0, -1}}, {{0.5, 0, 0}, {1.5, 0, 0}}},
      {"one corner on the plane", {{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}}, {{0, 0, 0}}},
      {"clear of the plane", {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<P3> points;
    // For the triangle, the edge from z = -1 to z = 1 meets the ground halfway, at x = 0.5, and
    // the edge back down does so at x = 1.5.
    PlaneCrossings(points, std::vector<Loop>{row.loop}, ground);
    EXPECT_EQ(points, row.expected);
  }
}

TEST(PolygonCutsTest, CrossingAndTouchingPolygons) {
  const PolygonSet floor = {Rectangle(0, 0, 1, 1)};
  struct Row {
    const char* name;
    PolygonSet other;
    std::vector<Loop> segments;
    bool intersect;
  };
  // Shared segments and intersection are separate answers. Standing on the floor's edge gives a
  // segment but no intersection, while coplanar overlap gives an intersection but no segment.
  const Row rows[] = {
      {"crossing through the middle", UprightSquare(-1, 2, -1, 1), {{{0, 0.5, 0}, {1, 0.5, 0}}}, true},
      {"standing on the floor edge", UprightSquare(0, 1, 0, 1, 0), {{{0, 0, 0}, {1, 0, 0}}}, false},
      {"standing on the floor inside", UprightSquare(0.25, 0.75, 0, 1), {{{0.25, 0.5, 0}, {0.75, 0.5, 0}}}, true},
      {"parallel above", {Rectangle(0, 0, 1, 1, 1)}, {}, false},
      {"coplanar and overlapping", {Rectangle(0.5, 0.5, 2, 2)}, {}, true},
      {"coplanar side by side", {Rectangle(1, 0, 2, 1)}, {}, false},
      {"crossing plane beyond the floor", UprightSquare(2, 3, -1, 1), {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PolygonIntersectionSegments(floor, row.other), row.segments);
    EXPECT_EQ(PolygonsIntersect(floor, row.other), row.intersect);
    // The intersection test must not depend on which polygon comes first, so it is also run with
    // the two swapped.
    EXPECT_EQ(PolygonsIntersect(row.other, floor), row.intersect);
  }
}

TEST(PolygonCutsTest, DegenerateOuterLoopsGiveNothing) {
  const PolygonSet floor = {Rectangle(0, 0, 1, 1)};
  // These three points lie on one line and so define no plane, even though the middle one touches
  // the floor's edge at (1, 0.5, 0).
  const PolygonSet line = {{{0, 0.5, -1}, {1, 0.5, 0}, {2, 0.5, 1}}};
  EXPECT_TRUE(PolygonIntersectionSegments(floor, line).empty());
  EXPECT_FALSE(PolygonsIntersect(line, floor));
  EXPECT_FALSE(FaceFrame(PolygonSet{}));
}

TEST(PointOnBoundaryTest, WithinTheToleranceOfAnyLoopEdge) {
  // The hole's edges count as boundary just as the outer ones do: (1.5, 2, 0) lies on the hole's
  // far side, whereas (3, 3, 0) is inside the face and on no edge.
  const PolygonSet framed = {Rectangle(0, 0, 4, 4), Reversed(Rectangle(1, 1, 2, 2))};
  struct Row {
    P3 point;
    bool on;
  };
  // The rows bracket the tolerance: 5e-10 away still counts as on the boundary and 2e-9 does not.
  // The last row is off the edge along z, so distance out of the plane counts as well.
  const Row rows[] = {
      {{2, 0, 0}, true},   {{2, 5e-10, 0}, true},  {{2, 2e-9, 0}, false},
      {{1.5, 2, 0}, true}, {{-5e-10, 0, 0}, true}, {{-2e-9, 0, 0}, false},
      {{2, 2, 0}, true},   {{3, 3, 0}, false},     {{1.5, 1, 5e-10}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << ' ' << row.point.y << ' ' << row.point.z);
    EXPECT_EQ(PointOnBoundary(framed, row.point), row.on);
  }
}

}  // namespace
}  // namespace model::detail::extrusion::shapes
