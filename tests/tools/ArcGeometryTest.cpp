/*
 * Feeds fixed points to the arc, plane, radius and fillet functions and compares the results with
 * circles worked out by hand. The results are optionals: input that defines no shape must come
 * back empty, and tests that read a value assert it first. An arc of n segments is expected to
 * hold n + 1 points, both ends included. The tests share no state, so they may run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "NavigationFixture.h"
#include "model/Model.h"
#include "tools/ArcGeometry.h"

namespace tools {
namespace {

using test::ExpectNear;
using test::P3;
using test::V3;

// One row of input that defines no arc; `name` is printed on failure, since the coordinates alone
// don't tell which rule broke.
struct DegenerateArc {
  std::string_view name;
  P3 start;
  P3 end;
  V3 normal;
  P3 bulge;
};

TEST(ArcPolylineTest, DegenerateInputGivesNoArc) {
  // Each row breaks one condition: three points on a line have no common circle, equal ends leave
  // no chord, a normal along the chord leaves no side to bulge to, and 1e308 * 10 overflows to
  // infinity.
  const DegenerateArc cases[] = {
      {"bulge on the chord's line", {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {5, 0, 0}},
      {"start on the end", {1, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 2, 0}},
      {"normal along the chord", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}},
      {"non-finite bulge", {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 1e308 * 10, 0}},
  };
  for (const DegenerateArc& c : cases) {
    EXPECT_FALSE(ArcPolyline(c.start, c.end, c.normal, c.bulge, 24).has_value()) << c.name;
  }
}

TEST(ArcPolylineTest, RunsFromStartToEndThroughTheBulgeSide) {
  struct Case {
    P3 bulge;
    P3 middle;
  };
  // Half circles on either side of the chord from the origin to (2, 0, 0).
  for (const Case& c : {Case{{1, 1, 0}, {1, 1, 0}}, Case{{1, -1, 0}, {1, -1, 0}}}) {
    // Two segments give start, apex and end. The normal stays the same in both cases, so the bulge
    // point alone decides the side.
    const auto points = ArcPolyline({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, c.bulge, 2);
    ASSERT_TRUE(points.has_value());
    ASSERT_EQ(points->size(), 3u);
    // The ends must equal the given points exactly; the computed apex gets a tolerance.
    EXPECT_EQ((*points)[0], (P3{0, 0, 0}));
    ExpectNear((*points)[1], c.middle);
    EXPECT_EQ((*points)[2], (P3{2, 0, 0}));
  }
}

TEST(ArcPolylineTest, ABulgeBeyondTheChordsEndGivesMoreThanAHalfCircle) {
  // The circle about (1, 1, 0) through both ends; its rightmost point lies beyond the chord's end.
  const double radius = std::numbers::sqrt2;
  const auto points = ArcPolyline({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1 + radius, 1, 0}, 24);
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(points->size(), 25u);
  for (const P3& point : *points) EXPECT_NEAR(cgmath::Distance(point, {1, 1, 0}), radius, 1e-9);
  // The arc turns 270° in 24 steps of 11.25°. Point 12 has turned 135° from the start at 225°,
  // which is 90°, the top of the circle.
  ExpectNear((*points)[12], {1, 1 + radius, 0});
  // Three quarters round from the start, clockwise over the top.
  ExpectNear((*points)[20], {1 + radius, 1, 0});
}

TEST(ArcPolylineTest, OneSegmentIsTheChord) {
  const auto points = ArcPolyline({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 1, 0}, 1);
  ASSERT_TRUE(points.has_value());
  ASSERT_EQ(points->size(), 2u);
  EXPECT_EQ(points->back(), (P3{2, 0, 0}));
}

TEST(ArcGeometryTest, PlanesAndRadiiOfThreePoints) {
  EXPECT_FALSE(PlaneThroughPoints({0, 0, 0}, {1, 1, 1}, {3, 3, 3}).has_value());
  EXPECT_FALSE(Circumradius({0, 0, 0}, {1, 1, 1}, {3, 3, 3}).has_value());
  // The right angle lies at the origin, so the hypotenuse of length √2 is the diameter.
  const auto radius = Circumradius({1, 0, 0}, {0, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(radius.has_value());
  EXPECT_NEAR(*radius, std::numbers::sqrt2 / 2, 1e-12);
  // The order of the points fixes the normal's sign: (1, 0, 0) × (0, 1, 0) points up.
  const auto plane = PlaneThroughPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  ASSERT_TRUE(plane.has_value());
  EXPECT_EQ(plane->normal, (V3{0, 0, 1}));
}

TEST(ArcGeometryTest, PlaneToleranceGrowsWithDistance) {
  const ArcPlane ground{{0, 0, 0}, {0, 0, 1}};
  EXPECT_TRUE(IsPointOnPlane(ground, {0.5, 0, 5e-10}, 1e-9));
  EXPECT_FALSE(IsPointOnPlane(ground, {0.5, 0, 2e-9}, 1e-9));
  // At 1000 m the limit lies between 5e-7 and 2e-6, in line with 1e-9 × 1000 = 1e-6.
  EXPECT_TRUE(IsPointOnPlane(ground, {1000, 0, 5e-7}, 1e-9));
  EXPECT_FALSE(IsPointOnPlane(ground, {1000, 0, 2e-6}, 1e-9));
}

TEST(ArcGeometryTest, AChordAlongBlueLiesInAPlaneWithRed) {
  const model::Model model;
  const auto root = model::InstancePath::Root(model);
  ASSERT_TRUE(root.has_value());
  const auto from = viewport::InputPoint::InputPointAt({1, 1, 0});
  const auto up = ChordPlane(from, viewport::InputPoint::InputPointAt({1, 1, 3}), *root);
  ASSERT_TRUE(up.has_value());
  // Either sign of the normal describes the same plane, hence the absolute value.
  EXPECT_NEAR(std::abs(cgmath::Dot(up->normal, V3{0, 1, 0})), 1, 1e-12);
  const auto flat = ChordPlane(from, viewport::InputPoint::InputPointAt({4, 1, 0}), *root);
  ASSERT_TRUE(flat.has_value());
  EXPECT_NEAR(std::abs(cgmath::Dot(flat->normal, V3{0, 1, 0})), 1, 1e-12);
  EXPECT_FALSE(ChordPlane(from, from, *root).has_value());
}

TEST(CornerFilletTest, RoundsARightAngleWithTheRadius) {
  // At a right angle the tangent length equals the radius, so the arc touches both edges 1 m from
  // the corner and its centre is (1, 1, 0).
  const auto fillet = CornerFillet({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, 1, 24);
  ASSERT_TRUE(fillet.has_value());
  ASSERT_EQ(fillet->points.size(), 25u);
  ExpectNear(fillet->points.front(), {1, 0, 0});
  ExpectNear(fillet->points.back(), {0, 1, 0});
  for (const P3& point : fillet->points) EXPECT_NEAR(cgmath::Distance(point, {1, 1, 0}), 1, 1e-9);
  ExpectNear(fillet->middle, {1 - std::numbers::sqrt2 / 2, 1 - std::numbers::sqrt2 / 2, 0});
}

TEST(CornerFilletTest, RefusesCornersItDoesNotFit) {
  struct Case {
    std::string_view name;
    P3 first;
    P3 second;
    double radius;
  };
  const Case cases[] = {
      {"edge shorter than the tangent length", {0.5, 0, 0}, {0, 3, 0}, 1},
      {"straight corner", {3, 0, 0}, {-3, 0, 0}, 1},
      {"zero radius", {3, 0, 0}, {0, 3, 0}, 0},
      {"neighbour on the corner", {0, 0, 0}, {0, 3, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_FALSE(CornerFillet({0, 0, 0}, c.first, c.second, c.radius, 24)) << c.name;
  // Exactly as long as the tangent length still fits.
  EXPECT_TRUE(CornerFillet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 24).has_value());
}

}  // namespace
}  // namespace tools
