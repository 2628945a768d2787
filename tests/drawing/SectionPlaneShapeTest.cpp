/*
 * Checks the corners and the line list that BuildSectionPlaneShape returns for a plane point, a
 * normal, optional bounds and a transform. The first two tests use a default-made transform and
 * fix the basis and the sizes; the last compares a translated shape with an untranslated one, so
 * it relies on them for the shape itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/SectionPlaneShape.h"

namespace {

using drawing::BuildSectionPlaneShape;
using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

void ExpectNear(const Point& got, const Point& expected) {
  EXPECT_NEAR(got.x, expected.x, 1e-12);
  EXPECT_NEAR(got.y, expected.y, 1e-12);
  EXPECT_NEAR(got.z, expected.z, 1e-12);
}

// Lines are stored as point pairs: segment k runs from point 2k to point 2k + 1, so segment 5 is
// points 10 and 11.
double SegmentLength(const drawing::SectionPlaneShape& shape, size_t segment) {
  return cgmath::Distance(shape.lines[2 * segment], shape.lines[2 * segment + 1]);
}

// The basis follows from the normal: X is the reference for near-vertical normals, Z otherwise.
TEST(SectionPlaneShapeTest, EmptyContextGivesAUnitSquareOnThePlaneBasis) {
  struct Case {
    const char* name;
    Vector normal;
    Vector u, v;
  };
  // In both rows u cross v gives the normal.
  const Case cases[] = {
      {"horizontal plane", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      {"vertical plane", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point p{1, 2, 3};
    const auto shape = BuildSectionPlaneShape(p, c.normal, std::nullopt, cgmath::Affine3<double>{});
    // For the horizontal plane this is (0.5, 2.5, 3), and the opposite corner 2 is (1.5, 1.5, 3).
    ExpectNear(shape.corners[0], p - 0.5 * c.u - 0.5 * c.v);
    ExpectNear(shape.corners[1], p + 0.5 * c.u - 0.5 * c.v);
    ExpectNear(shape.corners[2], p + 0.5 * c.u + 0.5 * c.v);
    // Stops the test before the indexes below could run past the end. Segment 3, points 6 and 7,
    // closes the outline.
    ASSERT_EQ(shape.lines.size(), 32u);
    EXPECT_EQ(shape.lines[6], shape.corners[3]);
    EXPECT_EQ(shape.lines[7], shape.corners[0]);
    // Arrow of length 0.1 along the normal from corner 0, barbs 0.035 back along the normal and 0.035 across.
    ExpectNear(shape.lines[9], shape.corners[0] + 0.1 * c.normal);
    EXPECT_NEAR(SegmentLength(shape, 5), 0.035 * std::sqrt(2.0), 1e-12);
  }
}

TEST(SectionPlaneShapeTest, RectangleCoversTheContextWithAMargin) {
  // A horizontal plane through the origin, a context 10 long along v (x) and 2 along u (-y): margin 1.
  const cgmath::BBox3<double> bounds{{0, 0, -1}, {10, 2, 1}};
  const auto shape = BuildSectionPlaneShape({0, 0, 0}, {0, 0, 1}, bounds, cgmath::Affine3<double>{});
  const Point centre{5, 1, 0};
  // With the margin the half sizes are 2 / 2 + 1 = 2 along u and 10 / 2 + 1 = 6 along v, so corner
  // 0 is (-1, 3, 0) and corner 2 is (11, -1, 0).
  ExpectNear(shape.corners[0], centre + Vector{0, 2, 0} + Vector{-6, 0, 0});
  ExpectNear(shape.corners[2], centre + Vector{0, -2, 0} + Vector{6, 0, 0});
  // The arrow is a tenth of the shorter side, 4 here, just as it is 0.1 on the unit square.
  EXPECT_NEAR(SegmentLength(shape, 4), 0.4, 1e-12);
}

TEST(SectionPlaneShapeTest, EveryPointIsMappedToWorld) {
  const auto translate = cgmath::Affine3<double>::Translation({0, 0, 5});
  const auto local = BuildSectionPlaneShape({0, 0, 0}, {1, 0, 0}, std::nullopt, cgmath::Affine3<double>{});
  const auto world = BuildSectionPlaneShape({0, 0, 0}, {1, 0, 0}, std::nullopt, translate);
  for (size_t i = 0; i < local.lines.size(); ++i) ExpectNear(world.lines[i], local.lines[i] + Vector{0, 0, 5});
  ExpectNear(world.corners[1], local.corners[1] + Vector{0, 0, 5});
}

}  // namespace
