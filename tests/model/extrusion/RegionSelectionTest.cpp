// Tests of planar region selection: overlaying coplanar polygons and keeping the regions a predicate selects, the
// cover test and the interior sample point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "derived/detail/InteriorSamplePoint.h"
#include "extrusion/detail/RegionSelection.h"
#include "foundation/geometry/PolygonNormal.h"

namespace model::detail::extrusion {
namespace {

using P2 = cgmath::Point2<double>;
using P3 = cgmath::Point3<double>;
using Loop = std::vector<P3>;

// The rectangles below are written for this normal: seen from positive z they turn
// counter-clockwise, which makes LoopArea positive.
const Plane kGround = MakeNormalFrame({0, 0, 0}, {0, 0, 1});

// Expects x0 < x1 and y0 < y1; swapping one pair would turn the loop around and flip the sign of
// its area.
Loop Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}
// Works on its own copy, so the caller's loop keeps its winding.
Loop Reversed(Loop loop) {
  std::ranges::reverse(loop);
  return loop;
}

// The sign carries the winding: Rectangle(1, 1, 2, 2) gives 1 and its reversal -1. ExpectOriented
// and TotalArea both depend on this.
double LoopArea(const Loop& loop) {
  std::vector<P2> projected;
  for (const P3& p : loop) projected.push_back(kGround.Project(p));
  return SignedArea2D(projected);
}

// Outer loops turn counter-clockwise about the plane's normal and holes clockwise.
void ExpectOriented(const PolygonSetList& regions) {
  for (const PolygonSet& polygon : regions) {
    for (size_t k = 0; k < polygon.size(); ++k) {
      SCOPED_TRACE(k);
      // The first loop of a polygon must have positive area, and no later one may.
      EXPECT_EQ(LoopArea(polygon[k]) > 0.0, k == 0);
    }
  }
}

// The summed areas of the regions, holes subtracted.
double TotalArea(const PolygonSetList& regions) {
  double area = 0.0;
  for (const PolygonSet& polygon : regions) {
    // Holes subtract themselves because their signed area is negative: a 3 by 3 square with a unit
    // hole gives 9 - 1 = 8. An outer loop turned the wrong way would lower the sum too, hence the
    // separate winding check.
    for (const Loop& loop : polygon) area += LoopArea(loop);
  }
  return area;
}

// Holds a copy of the polygon, so the predicate may outlive its argument. It reads points in the
// coordinates of kGround and is meaningful only when SelectRegions is given that same plane.
RegionPredicate InsideOf(const PolygonSet& polygon) {
  return [polygon](P2 p) { return PointInFacePolygon(polygon, kGround, p); };
}

TEST(InteriorSamplePointTest, StepsInsideFromTheMiddleOfTheFirstEdge) {
  struct Row {
    const char* name;
    std::vector<P2> points;
    P2 expected;
  };
  // The usual step is 1e-7 from the middle of the first edge, towards the side the signed area
  // indicates. The third row crosses itself and its two halves cancel to zero. In the fifth the
  // midpoint (1e-7, 0) is 1e-7 from both neighbouring edges, so the step shrinks to 0.25e-7.
  const std::vector<Row> rows = {
      {"counter-clockwise: to the left", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0.5, 1e-7}},
      {"clockwise: to the right", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {1e-7, 0.5}},
      {"no area: to the left", {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {1, 1e-7}},
      {"another edge 2e-7 away: a quarter of that", {{0, 0}, {1, 0}, {1, 2e-7}, {0, 2e-7}}, {0.5, 0.5e-7}},
      {"short first edge: a quarter of the way to its neighbours",
       {{0, 0}, {2e-7, 0}, {2e-7, 1}, {0, 1}},
       {1e-7, 0.25e-7}},
      {"two points: the midpoint", {{0, 0}, {2, 2}}, {1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const P2 sample = InteriorSamplePoint(row.points);
    // The tolerance has to stay far below the smallest expected step of 0.25e-7, or a sample on
    // the edge or on its wrong side would pass.
    EXPECT_NEAR(sample.x, row.expected.x, 1e-15);
    EXPECT_NEAR(sample.y, row.expected.y, 1e-15);
  }
}

// Two overlapping squares, A = [0, 2]² and B = [1, 3]², under the predicates of the usual set operations.
TEST(SelectRegionsTest, PredicatesOverTwoOverlappingSquares) {
  const PolygonSet a = {Rectangle(0, 0, 2, 2)};
  const PolygonSet b = {Rectangle(1, 1, 3, 3)};
  const PolygonSetList sets = {a, b};
  const RegionPredicate in_a = InsideOf(a);
  const RegionPredicate in_b = InsideOf(b);
  struct Row {
    const char* name;
    RegionPredicate predicate;
    size_t regions;
    double area;
    std::vector<size_t> corners;  // per region
  };
  // The squares share a unit square, so the areas are 1, 4 + 4 - 1 = 7, 4 - 1 = 3 and 3 + 3 = 6.
  // The union loses the corners (2, 2) and (1, 1) and gains the crossings (2, 1) and (1, 2),
  // giving eight. The two L-shapes of the symmetric difference meet only at those crossings and
  // must come out as separate regions of six corners.
  const std::vector<Row> rows = {
      {"intersection", [&](P2 p) { return in_a(p) && in_b(p); }, 1, 1.0, {4}},
      {"union", [&](P2 p) { return in_a(p) || in_b(p); }, 1, 7.0, {8}},
      {"difference", [&](P2 p) { return in_a(p) && !in_b(p); }, 1, 3.0, {6}},
      {"symmetric difference", [&](P2 p) { return in_a(p) != in_b(p); }, 2, 6.0, {6, 6}},
      {"nothing", [](P2) { return false; }, 0, 0.0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PolygonSetList regions = SelectRegions(sets, kGround, row.predicate);
    // Stops here on a mismatch, because the loop below indexes the expected corners by region.
    ASSERT_EQ(regions.size(), row.regions);
    ExpectOriented(regions);
    EXPECT_NEAR(TotalArea(regions), row.area, 1e-12);
    for (size_t i = 0; i < regions.size(); ++i) {
      ASSERT_EQ(regions[i].size(), 1u);
      EXPECT_EQ(regions[i][0].size(), row.corners[i]);
    }
  }
  // Relies on the intersection being the first row. The search compares coordinates exactly, which
  // works because the crossings fall halfway along sides of length 2; the corner at which the loop
  // starts is left open.
  const Loop overlap = SelectRegions(sets, kGround, rows[0].predicate)[0][0];
  for (const P3& corner : Rectangle(1, 1, 2, 2)) EXPECT_NE(std::ranges::find(overlap, corner), overlap.end());
}

TEST(SelectRegionsTest, SquaresTouchingAtAnEdge) {
  const PolygonSet a = {Rectangle(0, 0, 1, 1)};
  const PolygonSet b = {Rectangle(1, 0, 2, 1)};
  const PolygonSetList sets = {a, b};
  const RegionPredicate in_a = InsideOf(a);
  const RegionPredicate in_b = InsideOf(b);

  // The shared edge separates two selected sides, so it is no boundary: one rectangle with four corners.
  const PolygonSetList joined = SelectRegions(sets, kGround, [&](P2 p) { return in_a(p) || in_b(p); });
  ASSERT_EQ(joined.size(), 1u);
  ASSERT_EQ(joined[0].size(), 1u);
  // The ends of the shared edge, (1, 0) and (1, 1), now lie inside longer straight sides and have
  // to be dropped.
  EXPECT_EQ(joined[0][0].size(), 4u);
  EXPECT_NEAR(LoopArea(joined[0][0]), 2.0, 1e-12);

  // No point lies inside both squares, so the predicate is false on both sides of every piece and
  // no boundary remains.
  EXPECT_TRUE(SelectRegions(sets, kGround, [&](P2 p) { return in_a(p) && in_b(p); }).empty());

  // A smaller square on the right edge of a taller rectangle splits that edge; the rectangle keeps its corners.
  const PolygonSet tall = {Rectangle(0, 0, 1, 3)};
  // The predicate below never asks about this square. It takes part only through its sides, whose
  // ends cut the edge x = 1 at y = 1 and y = 2; both cuts must vanish from the result.
  const PolygonSet side = {Rectangle(1, 1, 2, 2)};
  const PolygonSetList left = SelectRegions(PolygonSetList{tall, side}, kGround, InsideOf(tall));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0][0].size(), 4u);
}

TEST(SelectRegionsTest, ANestedRegionBecomesAHole) {
  const PolygonSet outer = {Rectangle(0, 0, 3, 3)};
  const PolygonSet inner = {Rectangle(1, 1, 2, 2)};
  const RegionPredicate in_outer = InsideOf(outer);
  const RegionPredicate in_inner = InsideOf(inner);
  const PolygonSetList ring =
      SelectRegions(PolygonSetList{outer, inner}, kGround, [&](P2 p) { return in_outer(p) && !in_inner(p); });
  ASSERT_EQ(ring.size(), 1u);
  // The outer loop comes first and the hole second, within one polygon rather than as two regions.
  ASSERT_EQ(ring[0].size(), 2u);
  ExpectOriented(ring);
  EXPECT_NEAR(TotalArea(ring), 8.0, 1e-12);

  // The input's own holes are boundaries like any other loop, whatever their winding.
  const PolygonSet holed = {Rectangle(0, 0, 3, 3), Rectangle(1, 1, 2, 2)};
  // Both loops of the input turn the same way, so the hole in the result has to come from the
  // predicate and not from the winding.
  const PolygonSetList same = SelectRegions(PolygonSetList{holed}, kGround, InsideOf(holed));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].size(), 2u);
}

// Boundaries closer than the usual side offset: each side is still sampled on its own side.
TEST(SelectRegionsTest, NarrowGapsKeepTheirSides) {
  const PolygonSet a = {Rectangle(0, 0, 1, 1)};
  // A full step of 1e-7 from the side at x = 1 would land on this polygon's left side. A quarter
  // of the gap, 0.25e-7, stays inside the gap.
  const PolygonSet b = {Rectangle(1 + 1e-7, 0, 2, 1)};
  const RegionPredicate in_a = InsideOf(a);
  const RegionPredicate in_b = InsideOf(b);
  const PolygonSetList regions = SelectRegions(PolygonSetList{a, b}, kGround, [&](P2 p) { return in_a(p) || in_b(p); });
  ASSERT_EQ(regions.size(), 2u);
  // The second rectangle is narrower by the gap. The tolerance is much finer than 1e-7, so regions
  // that closed the gap would fail.
  EXPECT_NEAR(TotalArea(regions), 2.0 - 1e-7, 1e-12);
}

TEST(SelectRegionsTest, RepeatedPointsSplitAndBoundNothing) {
  // The corner (1, 0) appears twice exactly, and the last point differs from (0, 1, 0) by only
  // 5e-10 along z. Both pairs must merge, leaving four corners out of six points.
  const PolygonSet a = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 5e-10}}};
  const PolygonSetList regions = SelectRegions(PolygonSetList{a}, kGround, InsideOf(a));
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0][0].size(), 4u);
}

TEST(SelectRegionsTest, RegionsFollowTheNormalOfATiltedPlane) {
  const Plane wall = MakeNormalFrame({5, 0, 0}, {-1, 0, 0});
  // These points turn counter-clockwise about positive x, opposite to the wall's normal. The
  // result must still follow the plane, so its winding cannot be taken over from the input.
  const PolygonSet square = {{{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}}};
  const PolygonSetList regions =
      SelectRegions(PolygonSetList{square}, wall, [&](P2 p) { return PointInFacePolygon(square, wall, p); });
  ASSERT_EQ(regions.size(), 1u);
  const auto normal = geometry::PolygonNormal(regions[0][0]);
  ASSERT_TRUE(normal.has_value());
  EXPECT_NEAR(cgmath::Dot(*normal, wall.normal), 1.0, 1e-12);
}

TEST(SelectValidRegionsTest, PassesTheRegionsOrTheFirstRefusal) {
  const PolygonSet outer = {Rectangle(0, 0, 4, 4)};
  const PolygonSet first = {Rectangle(1, 1, 2, 2)};
  const PolygonSet second = {Rectangle(2, 2, 3, 3)};  // touches the first at (2, 2)
  const PolygonSetList sets = {outer, first, second};
  const RegionPredicate in_outer = InsideOf(outer);
  const RegionPredicate in_first = InsideOf(first);
  const RegionPredicate in_second = InsideOf(second);

  // The two squares meet at a corner only, so they stay two separate regions, which is allowed
  // between polygons.
  const RegionPredicate squares = [&](P2 p) { return in_first(p) || in_second(p); };
  const auto valid = SelectValidRegions(sets, kGround, squares);
  ASSERT_TRUE(valid.has_value()) << valid.error().message;
  EXPECT_EQ(*valid, SelectRegions(sets, kGround, squares));

  // Around both small squares: a face whose two holes touch at a point.
  const RegionPredicate around = [&](P2 p) { return in_outer(p) && !in_first(p) && !in_second(p); };
  // Plain selection delivers this face without complaint, which shows that the refusal below comes
  // from the validation step.
  ASSERT_EQ(SelectRegions(sets, kGround, around).size(), 1u);
  const auto refused = SelectValidRegions(sets, kGround, around);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), ModelError(ModelError::kGeometry, "extrusion produces intersecting polygon boundaries"));
}

TEST(CoveredTest, TrueWhenNoAreaOfTheFirstLiesOutsideTheSecond) {
  const PolygonSet square = {Rectangle(0, 0, 3, 3)};
  const PolygonSet holed = {Rectangle(0, 0, 3, 3), Reversed(Rectangle(1, 1, 2, 2))};
  const PolygonSet inside = {Rectangle(1, 1, 2, 2)};
  const PolygonSet overlapping = {Rectangle(2, 2, 4, 4)};
  const PolygonSet beside = {Rectangle(3, 0, 4, 3)};
  const PolygonSet empty;
  struct Row {
    const char* name;
    // The rows refer to the polygons above instead of copying them, so those must be declared
    // first and outlive the table.
    const PolygonSet& a;
    const PolygonSet& b;
    bool covered;
  };
  // The relation has a direction: the face with a hole lies within the full square, but the square
  // has the hole's unit of area outside the holed face. Shared boundary does not count as cover,
  // and an empty face is covered because it has no area that could lie outside.
  const std::vector<Row> rows = {
      {"identical", square, square, true},
      {"a face with a hole by its outer loop", holed, square, true},
      {"an outer loop by the face with a hole", square, holed, false},
      {"a smaller square inside", inside, square, true},
      {"a larger square by a smaller one", square, inside, false},
      {"overlapping in part", overlapping, square, false},
      {"touching at an edge", beside, square, false},
      {"the hole's filling by the face with the hole", inside, holed, false},
      {"an empty face", empty, square, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Covered(row.a, row.b, kGround), row.covered);
  }
}

TEST(OverlapTest, TrueWhenSomeAreaLiesInsideBoth) {
  const PolygonSet square = {Rectangle(0, 0, 3, 3)};
  const PolygonSet holed = {Rectangle(0, 0, 3, 3), Reversed(Rectangle(1, 1, 2, 2))};
  const PolygonSet inside = {Rectangle(1, 1, 2, 2)};
  const PolygonSet overlapping = {Rectangle(2, 2, 4, 4)};
  const PolygonSet beside = {Rectangle(3, 0, 4, 3)};
  const PolygonSet corner = {Rectangle(3, 3, 4, 4)};
  const PolygonSet empty;
  struct Row {
    const char* name;
    const PolygonSet& a;
    const PolygonSet& b;
    bool overlap;
  };
  // Only common area counts, so a shared edge or corner is not an overlap, nor is a square that
  // exactly fills the other's hole. Unlike cover, overlap is false for an empty face.
  const std::vector<Row> rows = {
      {"identical", square, square, true},
      {"overlapping in part", overlapping, square, true},
      {"a smaller square inside", inside, square, true},
      {"sharing only an edge", beside, square, false},
      {"sharing only a corner", corner, square, false},
      {"the hole's filling and the face with the hole", inside, holed, false},
      {"an empty face", empty, square, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Overlap(row.a, row.b, kGround), row.overlap);
    // The relation is symmetric, so each row is asked in both orders.
    EXPECT_EQ(Overlap(row.b, row.a, kGround), row.overlap);
  }
}

}  // namespace
}  // namespace model::detail::extrusion
