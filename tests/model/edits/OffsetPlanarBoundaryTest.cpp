// Tests of offsetting planar boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/BoundaryOffset.h"

namespace model {
namespace {

using OffsetPoint3 = cgmath::Point3<double>;

// The outer contours here run counterclockwise about this normal, so a positive distance grows
// them and a negative one shrinks them.
constexpr cgmath::Vector3<double> kUp{0, 0, 1};
// Stands in a contour's curve list for a segment that belongs to no curve.
constexpr uint64_t kNone = UINT64_MAX;

// The last point joins back to the first by itself, so callers normally leave the first point
// unrepeated. A non-empty curve list needs as many entries as there are points, the last one
// naming the closing segment.
BoundaryContour ClosedContour(std::vector<OffsetPoint3> points, std::vector<uint64_t> curves = {}) {
  return BoundaryContour{std::move(points), true, std::move(curves)};
}

BoundaryContour UnitSquare() {
  return ClosedContour({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
}

struct OffsetBox {
  // Starting inside out lets the first point set all four limits. A contour without points would
  // keep the infinities and fail any finite comparison.
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
};

OffsetBox BoxOf(const BoundaryContour& contour) {
  OffsetBox box;
  for (const OffsetPoint3& p : contour.points) {
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

// Compares extents in x and y only. Different outlines can share a box, so tests that care about
// the shape also check the number of points or contours.
void ExpectBox(const BoundaryContour& contour, const OffsetBox& expected) {
  const OffsetBox box = BoxOf(contour);
  EXPECT_NEAR(box.min_x, expected.min_x, 1e-7);
  EXPECT_NEAR(box.min_y, expected.min_y, 1e-7);
  EXPECT_NEAR(box.max_x, expected.max_x, 1e-7);
  EXPECT_NEAR(box.max_y, expected.max_y, 1e-7);
}

// Nothing overlaps when a square grows by 0.1, so both settings of keep_overlaps must give the
// same box.
TEST(OffsetPlanarBoundaryTest, SquareGrowsAndShrinks) {
  struct Case {
    double distance;
    cgmath::Vector3<double> normal;
    bool keep_overlaps;
    OffsetBox box;
  };
  const std::vector<Case> cases = {
      {0.1, kUp, false, {-0.1, -0.1, 1.1, 1.1}},
      {-0.1, kUp, false, {0.1, 0.1, 0.9, 0.9}},
      {0.1, kUp, true, {-0.1, -0.1, 1.1, 1.1}},
      // Seen from below the square runs clockwise, so a positive distance moves it inward.
      {0.1, {0, 0, -1}, false, {0.1, 0.1, 0.9, 0.9}},
  };
  const std::vector<BoundaryContour> input{UnitSquare()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const auto offset = OffsetPlanarBoundary(input, c.normal, c.distance, c.keep_overlaps);
    // The streamed error is evaluated only when the assertion fails, so it is not read from a
    // successful result.
    ASSERT_TRUE(offset.has_value()) << offset.error();
    ASSERT_EQ(offset->size(), 1u);
    EXPECT_TRUE((*offset)[0].closed);
    EXPECT_EQ((*offset)[0].points.size(), 4u);
    EXPECT_TRUE((*offset)[0].curves.empty());
    ExpectBox((*offset)[0], c.box);
  }
}

// The hole runs clockwise, opposite to the outline, so one positive distance pushes the outline
// outward and the hole's sides into the hole. At 0.5 the hole shrinks from 1..3 to 1.5..2.5. At
// 1.5 its width would be 2 - 3 = -1, so it disappears and only the outline is left.
TEST(OffsetPlanarBoundaryTest, OutlineWithHole) {
  const std::vector<BoundaryContour> input{
      ClosedContour({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
      ClosedContour({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}),
  };
  const auto grown = OffsetPlanarBoundary(input, kUp, 0.5, false);
  ASSERT_TRUE(grown.has_value()) << grown.error();
  ASSERT_EQ(grown->size(), 2u);
  std::vector<OffsetBox> boxes{BoxOf((*grown)[0]), BoxOf((*grown)[1])};
  // Puts the outline first by its smaller min_x, so the checks don't depend on the order in which
  // contours are returned.
  if (boxes[0].min_x > boxes[1].min_x) std::swap(boxes[0], boxes[1]);
  EXPECT_NEAR(boxes[0].min_x, -0.5, 1e-7);
  EXPECT_NEAR(boxes[0].max_x, 4.5, 1e-7);
  EXPECT_NEAR(boxes[1].min_x, 1.5, 1e-7);
  EXPECT_NEAR(boxes[1].max_x, 2.5, 1e-7);

  const auto hole_gone = OffsetPlanarBoundary(input, kUp, 1.5, false);
  ASSERT_TRUE(hole_gone.has_value()) << hole_gone.error();
  ASSERT_EQ(hole_gone->size(), 1u);
  ExpectBox((*hole_gone)[0], {-1.5, -1.5, 5.5, 5.5});
}

// The squares stand 0.5 apart and each grows by 0.5, to -0.5..1.5 and 1..3 in x. They overlap
// between 1 and 1.5 and must come back as one contour.
TEST(OffsetPlanarBoundaryTest, OverlappingOutwardOffsetsMerge) {
  const std::vector<BoundaryContour> input{UnitSquare(),
                                           ClosedContour({{1.5, 0, 0}, {2.5, 0, 0}, {2.5, 1, 0}, {1.5, 1, 0}})};
  const auto offset = OffsetPlanarBoundary(input, kUp, 0.5, false);
  ASSERT_TRUE(offset.has_value()) << offset.error();
  ASSERT_EQ(offset->size(), 1u);
  ExpectBox((*offset)[0], {-0.5, -0.5, 3.0, 1.5});
}

// The fifth point repeats the first, so the closing segment has no length, while five curves still
// match five segments. Merging overlaps succeeds but gives up the curve names; keeping overlaps
// reports the edge instead.
TEST(OffsetPlanarBoundaryTest, ClosingRepeatFallsBackOrFails) {
  const std::vector<BoundaryContour> input{
      ClosedContour({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {1, 2, 3, 4, 5})};
  const auto fallback = OffsetPlanarBoundary(input, kUp, 0.1, false);
  ASSERT_TRUE(fallback.has_value()) << fallback.error();
  ASSERT_EQ(fallback->size(), 1u);
  EXPECT_TRUE((*fallback)[0].curves.empty());
  ExpectBox((*fallback)[0], {-0.1, -0.1, 1.1, 1.1});

  const auto kept = OffsetPlanarBoundary(input, kUp, 0.1, true);
  ASSERT_FALSE(kept.has_value());
  EXPECT_EQ(kept.error(), "Offset boundary contains a zero-length edge.");
}

TEST(OffsetPlanarBoundaryTest, OpenPolylines) {
  const std::vector<BoundaryContour> doubling_back{BoundaryContour{{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, false, {}}};
  const auto turned = OffsetPlanarBoundary(doubling_back, kUp, 0.1, false);
  ASSERT_FALSE(turned.has_value());
  EXPECT_EQ(turned.error(), "Offset cannot turn back along the same line.");

  // A shallow bowl whose inward offset crosses itself above its floor: the loop is cut at the crossing.
  const std::vector<BoundaryContour> bowl{BoundaryContour{{{0, 1, 0}, {0.5, 0, 0}, {1.5, 0, 0}, {2, 1, 0}}, false, {}}};
  // A negative distance moves an open polyline to the left of its direction of travel, here upward
  // into the bowl. The floor loses about 0.62 at each end, more than its length of 1, so the two
  // sides meet first, at x = 1 by symmetry. That leaves the two ends and the crossing.
  const auto trimmed = OffsetPlanarBoundary(bowl, kUp, -1.0, false);
  ASSERT_TRUE(trimmed.has_value()) << trimmed.error();
  ASSERT_EQ(trimmed->size(), 1u);
  EXPECT_FALSE((*trimmed)[0].closed);
  ASSERT_EQ((*trimmed)[0].points.size(), 3u);
  EXPECT_NEAR((*trimmed)[0].points[1].x, 1.0, 1e-9);
  // At 0.1 the floor only shortens to about 0.88, so no loop forms and all four points stay.
  const auto untrimmed = OffsetPlanarBoundary(bowl, kUp, -0.1, false);
  ASSERT_TRUE(untrimmed.has_value()) << untrimmed.error();
  EXPECT_EQ((*untrimmed)[0].points.size(), 4u);

  const std::vector<BoundaryContour> l_shape{BoundaryContour{{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, false, {}}};
  const auto plain = OffsetPlanarBoundary(l_shape, kUp, -0.1, false);
  ASSERT_TRUE(plain.has_value()) << plain.error();
  ASSERT_EQ((*plain)[0].points.size(), 3u);
  // The path goes down and then right, so its left is the inside of the corner: the upright moves
  // to x = 0.1, the base to y = 0.1, and they meet at (0.1, 0.1).
  EXPECT_NEAR((*plain)[0].points[1].x, 0.1, 1e-12);
  EXPECT_NEAR((*plain)[0].points[1].y, 0.1, 1e-12);
}

// The strip is 0.2 high and each side moves in by 0.3, so the bottom ends at y = 0.3, above the
// top at y = -0.1. Keeping overlaps returns that inverted four-point outline, while the other mode
// finds no area left and refuses.
TEST(OffsetPlanarBoundaryTest, KeepingOverlapsKeepsTheCrossingOutline) {
  const std::vector<BoundaryContour> thin{ClosedContour({{0, 0, 0}, {4, 0, 0}, {4, 0.2, 0}, {0, 0.2, 0}})};
  const auto kept = OffsetPlanarBoundary(thin, kUp, -0.3, true);
  ASSERT_TRUE(kept.has_value()) << kept.error();
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ((*kept)[0].points.size(), 4u);
  const auto united = OffsetPlanarBoundary(thin, kUp, -0.3, false);
  ASSERT_FALSE(united.has_value());
  EXPECT_EQ(united.error(), "The offset collapses this boundary. Use a smaller distance.");
}

TEST(OffsetPlanarBoundaryTest, ArcSegmentsStayOnACircleAndKeepTheirCurve) {
  // A half disc: an arc of radius 1 in eight segments (curve 7), closed by its diameter (no curve).
  std::vector<OffsetPoint3> points;
  std::vector<uint64_t> curves;
  for (int i = 0; i <= 8; ++i) {
    const double angle = std::numbers::pi * i / 8.0;
    points.push_back({std::cos(angle), std::sin(angle), 0});
    // Nine points make nine segments: eight on the arc, and the diameter that closes the contour
    // from the ninth point.
    curves.push_back(i < 8 ? 7 : kNone);
  }
  const std::vector<BoundaryContour> input{ClosedContour(points, curves)};
  const auto offset = OffsetPlanarBoundary(input, kUp, 0.25, false);
  ASSERT_TRUE(offset.has_value()) << offset.error();
  ASSERT_EQ(offset->size(), 1u);
  const BoundaryContour& result = (*offset)[0];
  ASSERT_EQ(result.curves.size(), result.points.size());
  size_t arc_segments = 0;
  for (size_t i = 0; i < result.points.size(); ++i) {
    if (result.curves[i] == 7) ++arc_segments;
    // The arc's inner points move radially; its two ends are mitred with the diameter's offset below them.
    const OffsetPoint3& p = result.points[i];
    // The diameter's offset lies at y = -0.25 and carries the arc's two ends with it, so this
    // picks just the inner points. Mitring the chords would put those at 1 + 0.25 / cos(11.25°),
    // about 1.2549, far outside the tolerance around 1.25.
    if (p.y > 0.0) {
      EXPECT_NEAR(std::hypot(p.x, p.y), 1.25, 1e-7) << "point " << i;
    }
  }
  EXPECT_EQ(arc_segments, 8u);
  EXPECT_NE(std::ranges::find(result.curves, kNone), result.curves.end());
}

TEST(OffsetPlanarBoundaryTest, PointsNearThePlaneAndTinyDistances) {
  struct Case {
    double z;
    double distance;
    bool accepted;
  };
  // Each pair brackets a limit: a point may leave the plane by 5e-9 but not by 2e-8, and a
  // distance of 1e-9 counts as zero while 2e-9 does not.
  const std::vector<Case> cases = {{5e-9, 0.1, true}, {2e-8, 0.1, false}, {0, 1e-9, false}, {0, 2e-9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z << " " << c.distance);
    const std::vector<BoundaryContour> input{ClosedContour({{0, 0, 0}, {1, 0, 0}, {1, 1, c.z}, {0, 1, 0}})};
    const auto offset = OffsetPlanarBoundary(input, kUp, c.distance, false);
    EXPECT_EQ(offset.has_value(), c.accepted);
    if (offset) {
      // Exact on purpose: an accepted deviation is flattened into the plane, not carried over into
      // the result.
      EXPECT_EQ((*offset)[0].points[2].z, 0.0);
    }
  }
}

TEST(OffsetPlanarBoundaryTest, RefusedInputs) {
  // Valid on its own, as the same L in OpenPolylines shows, so the cases using it are refused for
  // the company it keeps.
  const BoundaryContour open_l{{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, false, {}};
  struct Case {
    const char* name;
    std::vector<BoundaryContour> contours;
    cgmath::Vector3<double> normal;
    double distance;
    const char* message;
  };
  // Each case breaks one rule, and the message tells which check answered. With distance 1000 the
  // square would span -1000 to 1001. With -0.6 its opposite sides pass each other, as 1 - 1.2 is
  // negative.
  const std::vector<Case> cases = {
      {"no contours", {}, kUp, 0.1, "Enter a nonzero offset distance for a planar boundary."},
      {"zero normal", {UnitSquare()}, {0, 0, 0}, 0.1, "Enter a nonzero offset distance for a planar boundary."},
      {"infinite distance", {UnitSquare()}, kUp, INFINITY, "Enter a nonzero offset distance for a planar boundary."},
      {"empty first contour", {BoundaryContour{}}, kUp, 0.1, "Offset boundary is empty."},
      {"two points",
       {ClosedContour({{0, 0, 0}, {1, 0, 0}})},
       kUp,
       0.1,
       "Select at least two connected coplanar edges or a face."},
      {"open among several", {open_l, open_l}, kUp, 0.1, "Select at least two connected coplanar edges or a face."},
      {"mixed closed flags",
       {UnitSquare(), open_l},
       kUp,
       0.1,
       "Select at least two connected coplanar edges or a face."},
      {"a point off the plane",
       {ClosedContour({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}})},
       kUp,
       0.1,
       "Offset edges must lie in one plane."},
      {"beyond the range", {UnitSquare()}, kUp, 1000.0, "Offset is outside the supported coordinate range."},
      {"curves of the wrong count",
       {ClosedContour({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 2})},
       kUp,
       0.1,
       "Offset curves must name one curve per boundary segment."},
      {"collapsed", {UnitSquare()}, kUp, -0.6, "The offset collapses this boundary. Use a smaller distance."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offset = OffsetPlanarBoundary(c.contours, c.normal, c.distance, false);
    // Must stop the test here, since error() may only be read when there is no value.
    ASSERT_FALSE(offset.has_value());
    EXPECT_EQ(offset.error(), c.message);
  }
}

}  // namespace
}  // namespace model
