// Tests of the planar predicates and frames: point equality, plane frames, projection, areas and point tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CheckLog.h"
#include "core/detail/PlanarPolygon.h"

namespace model::detail {
namespace {

using PlanarPoint = cgmath::Point3<double>;
using PlanarVector = cgmath::Vector3<double>;
using PlanarPoint2D = cgmath::Point2<double>;

// Checks the planar geometry helpers, mostly with tables of named cases where SCOPED_TRACE tells
// which row failed. Frames are built from a normal, from the outer loop of a polygon set or from
// two spanning vectors, and ExpectOrthonormalFrame holds them to the same rules. A frame's Project
// turns a 3D point into the 2D coordinates that the point tests work in, so a point must be
// projected with the same frame that is passed to PointInFacePolygon. Results that involve
// rounding are compared within a tolerance; values that are only copied, or exact in doubles, are
// compared exactly.
constexpr double kPlanarNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kPlanarInf = std::numeric_limits<double>::infinity();

// The tolerance is absolute, which suits the unit vectors compared here. Zero and negative zero
// count as equal, and a NaN component fails.
void ExpectVectorNear(const PlanarVector& actual, const PlanarVector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Unit axes, orthogonal to each other and right-handed about the normal.
void ExpectOrthonormalFrame(const Plane& frame) {
  EXPECT_NEAR(cgmath::Length(frame.x_axis), 1.0, 1e-12);
  EXPECT_NEAR(cgmath::Length(frame.y_axis), 1.0, 1e-12);
  EXPECT_NEAR(cgmath::Dot(frame.x_axis, frame.y_axis), 0.0, 1e-12);
  // The order of the factors fixes the handedness: x cross y gives +z, while swapped axes would
  // give -z. As the axes are perpendicular unit vectors, this also shows that the normal has
  // length 1.
  ExpectVectorNear(cgmath::Cross(frame.x_axis, frame.y_axis), frame.normal);
}

// The square [0, 4]^2 at height z, counter-clockwise seen from +z, with the hole [1, 2]^2 wound the other way.
PolygonSet SquareWithHoleAt(double z) {
  // The outer loop comes first and the loops after it are holes.
  return {{{0, 0, z}, {4, 0, z}, {4, 4, z}, {0, 4, z}}, {{1, 1, z}, {1, 2, z}, {2, 2, z}, {2, 1, z}}};
}

TEST(PlanarPolygonTest, SamePointWithinTheToleranceOnly) {
  struct Row {
    const char* name;
    PlanarPoint a;
    PlanarPoint b;
    bool same;
  };
  // In the diagonal row each coordinate differs by only 0.8e-9, but the distance is about 1.13e-9
  // and so too large. Infinity minus infinity is NaN, which no comparison accepts, so an infinite
  // point does not even equal itself.
  const std::vector<Row> rows = {
      {"identical", {1, 2, 3}, {1, 2, 3}, true},
      {"exactly 1e-9 apart", {0, 0, 0}, {1e-9, 0, 0}, true},
      {"just over 1e-9 apart", {0, 0, 0}, {0, 0, 1.0000001e-9}, false},
      {"1e-9 along a diagonal counts the whole distance", {0, 0, 0}, {0.8e-9, 0.8e-9, 0}, false},
      {"negative zero", {-0.0, 0, 0}, {0.0, 0, 0}, true},
      {"NaN against itself", {kPlanarNan, 0, 0}, {kPlanarNan, 0, 0}, false},
      {"infinite against itself", {kPlanarInf, 0, 0}, {kPlanarInf, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SamePoint(row.a, row.b), row.same);
    EXPECT_EQ(SamePoint(row.b, row.a), row.same);
  }
}

TEST(PlanarPolygonTest, NormalFramesOfTheAxesAndOfNegativeZero) {
  struct Row {
    const char* name;
    PlanarVector normal;
    PlanarVector x_axis;
    PlanarVector y_axis;
  };
  // Each y axis is the normal cross the x axis. For +x that is (1, 0, 0) x (0, 0, -1) = (0, 1, 0);
  // with z = -0 the x axis flips and the y axis flips with it.
  const std::vector<Row> rows = {
      {"+z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"-z", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {"+x", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      // The sign bit decides, so -0 takes the branch of the negative half-space.
      {"+x with z = -0", {1, 0, -0.0}, {0, 0, 1}, {0, -1, 0}},
      {"+y", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  const PlanarPoint origin{1, 2, 3};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Plane frame = MakeNormalFrame(origin, row.normal);
    // Origin and normal must come back exactly as they were given; only the computed axes get a
    // tolerance.
    EXPECT_EQ(frame.origin, origin);
    EXPECT_EQ(frame.normal, row.normal);
    ExpectVectorNear(frame.x_axis, row.x_axis);
    ExpectVectorNear(frame.y_axis, row.y_axis);
    ExpectOrthonormalFrame(frame);
  }
}

TEST(PlanarPolygonTest, NormalFramesAreOrthonormalInEveryDirection) {
  // Directions on a grid over the sphere, both poles and the near-poles where a naive basis loses precision.
  std::vector<PlanarVector> normals = {{0, 1e-12, 1}, {0, 1e-12, -1}, {1e-9, -1e-9, -1}};
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      for (const int k : {-3, -1, 0, 1, 3}) {
        // The zero vector is left out because it cannot be scaled to length 1. That leaves 404 of
        // the 405 grid points, and i = j = 0 gives the two poles.
        if (i != 0 || j != 0 || k != 0) normals.push_back({double(i), double(j), double(k)});
      }
    }
  }
  // Taken by value, because the loop scales its own copy to unit length.
  for (PlanarVector normal : normals) {
    normal /= cgmath::Length(normal);
    SCOPED_TRACE(testing::Message() << normal.x << ", " << normal.y << ", " << normal.z);
    ExpectOrthonormalFrame(MakeNormalFrame({}, normal));
  }
}

TEST(PlanarPolygonTest, AuxiliaryAxisFramesSwitchHelperNearTheXAxis) {
  struct Row {
    const char* name;
    PlanarVector normal;
    PlanarVector x_axis;
    PlanarVector y_axis;
  };
  // Completes (0.9, side, 0) to a unit vector, since 0.9 squared is 0.81; near_side does the same
  // for 0.8999.
  const double side = std::sqrt(1 - 0.81);
  const double near_side = std::sqrt(1 - 0.8999 * 0.8999);
  // The x axis is the normal cross a helper axis, scaled to length 1. Below an x component of 0.9
  // the helper is the x axis, and from 0.9 on it is the y axis, which keeps it away from the
  // normal. The switch shows as a jump: the frame's x axis is -z at 0.8999 and +z at exactly 0.9.
  const std::vector<Row> rows = {
      {"+z", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"-z", {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
      {"+x takes the y axis as helper", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {"x component exactly 0.9", {0.9, side, 0}, {0, 0, 1}, {side, -0.9, 0}},
      {"x component just below 0.9", {0.8999, near_side, 0}, {0, 0, -1}, {-near_side, 0.8999, 0}},
  };
  const PlanarPoint origin{1, 2, 3};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Plane frame = MakeAuxiliaryAxisFrame(origin, row.normal);
    EXPECT_EQ(frame.origin, origin);
    EXPECT_EQ(frame.normal, row.normal);
    ExpectVectorNear(frame.x_axis, row.x_axis);
    ExpectVectorNear(frame.y_axis, row.y_axis);
    ExpectOrthonormalFrame(frame);
  }
}

TEST(PlanarPolygonTest, PolygonFrameFollowsTheOuterLoopOnly) {
  struct Row {
    const char* name;
    PolygonSet polygons;
    PlanarVector normal;
    PlanarVector x_axis;
  };
  // The x axes are the ones MakeNormalFrame gives for the same normals. Reversing the loop turns
  // the normal from +z to -z but leaves the x axis at (1, 0, 0).
  const std::vector<Row> rows = {
      {"counter-clockwise in xy", {{{1, 1, 2}, {3, 1, 2}, {3, 3, 2}}}, {0, 0, 1}, {1, 0, 0}},
      {"clockwise in xy", {{{1, 1, 2}, {3, 3, 2}, {3, 1, 2}}}, {0, 0, -1}, {1, 0, 0}},
      {"facing +x", {{{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}}}, {1, 0, 0}, {0, 0, -1}},
      // A hole wound like the outer loop changes nothing.
      {"with a hole", {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}}, {0, 0, 1}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Plane frame = MakePolygonFrame(row.polygons);
    // The origin is the first point of the outer loop itself, so it is compared exactly.
    EXPECT_EQ(frame.origin, row.polygons.front().front());
    ExpectVectorNear(frame.normal, row.normal);
    ExpectVectorNear(frame.x_axis, row.x_axis);
    ExpectOrthonormalFrame(frame);
  }
}

// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(PlanarPolygonDeathTest, PolygonFrameOfAnOuterLoopWithoutNormalEndsTheProcess) {
  // EXPECT_DEATH matches its text against what the dying process writes to stderr, so the check
  // message has to go there.
  test::LogChecksToStderr();
  // A set without loops is reported as an outer loop of 0 points.
  EXPECT_DEATH((void)MakePolygonFrame({}), "polygon frame of an outer loop of 0 points without a normal");
  // Three points on one line enclose no area, so they give no direction for a normal.
  EXPECT_DEATH((void)MakePolygonFrame({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}),
               "polygon frame of an outer loop of 3 points without a normal");
}

TEST(PlanarPolygonTest, PlaneFrameFromSpanningVectors) {
  // The normal follows u cross v = (0, 0, 2), and the x axis follows u. The y axis becomes (0, 1,
  // 0) although v is slanted, because it only takes the part of v across u.
  const std::optional<Plane> frame = MakePlaneFrame({1, 2, 3}, {2, 0, 0}, {1, 1, 0});
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->origin, (PlanarPoint{1, 2, 3}));
  ExpectVectorNear(frame->normal, {0, 0, 1});
  ExpectVectorNear(frame->x_axis, {1, 0, 0});
  ExpectVectorNear(frame->y_axis, {0, 1, 0});

  const std::optional<Plane> tilted = MakePlaneFrame({}, {0, 3, 4}, {1, 0, 0});
  ASSERT_TRUE(tilted.has_value());
  // u has length 5, so its direction is (0, 3/5, 4/5).
  ExpectVectorNear(tilted->x_axis, {0, 0.6, 0.8});
  ExpectOrthonormalFrame(*tilted);
  // The y axis points to the side of u on which v lies.
  EXPECT_GT(cgmath::Dot(tilted->y_axis, PlanarVector{1, 0, 0}), 0.0);
}

TEST(PlanarPolygonTest, NoPlaneFrameFromParallelOrZeroVectors) {
  struct Row {
    const char* name;
    PlanarVector u;
    PlanarVector v;
  };
  // In the third row the cross product has length 100, far from zero, but the lengths multiply to
  // 1e12. The ratio of 1e-10 is below 1e-9, so the vectors count as parallel; an absolute limit
  // would have let them through.
  const std::vector<Row> rows = {
      {"parallel", {1, 2, 3}, {2, 4, 6}},
      {"opposite", {1, 0, 0}, {-5, 0, 0}},
      {"parallel within a relative 1e-9", {1e6, 0, 0}, {1e6, 1e-4, 0}},
      {"zero u", {0, 0, 0}, {0, 1, 0}},
      {"zero v", {1, 0, 0}, {0, 0, 0}},
      {"NaN", {kPlanarNan, 0, 0}, {0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(MakePlaneFrame({}, row.u, row.v).has_value());
  }
}

TEST(PlanarPolygonTest, PlaneContainsPointsWithinTheTolerance) {
  const Plane plane = MakeNormalFrame({0, 0, 5}, {0, 0, 1});
  struct Row {
    const char* name;
    PlanarPoint point;
    bool contained;
  };
  // The rows stay clear of the limit itself, because 5 + 1e-9 has to be rounded to a double and
  // would not test it exactly.
  const std::vector<Row> rows = {
      {"on the plane far from the origin", {1e3, -1e3, 5}, true},
      {"0.9e-9 above", {0, 0, 5 + 0.9e-9}, true},
      {"1.1e-9 below", {0, 0, 5 - 1.1e-9}, false},
      {"NaN", {0, 0, kPlanarNan}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(plane.Contains(row.point), row.contained);
  }
  // With the plane through the origin the distance is exactly 1e-9, which shows that the limit
  // itself still counts as contained.
  EXPECT_TRUE(MakeNormalFrame({}, {0, 0, 1}).Contains({3, 4, -1e-9}));
}

TEST(PlanarPolygonTest, PlanesCoincideWhateverTheirNormalsSense) {
  const Plane base = MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  struct Row {
    const char* name;
    Plane other;
    bool coincides;
  };
  // The tilted planes share the base's origin, so only the angle decides in those rows; the limit
  // for parallel lies between 1e-5 and 1e-4 radians. The square roots keep the tilted normals at
  // unit length.
  const std::vector<Row> rows = {
      {"same plane elsewhere", MakeNormalFrame({7, -3, 0}, {0, 0, 1}), true},
      {"opposite normal through the same point", MakeNormalFrame({0, 0, 0}, {0, 0, -1}), true},
      {"parallel 0.5e-9 away", MakeNormalFrame({0, 0, 0.5e-9}, {0, 0, 1}), true},
      {"parallel 2e-9 away", MakeNormalFrame({0, 0, 2e-9}, {0, 0, 1}), false},
      {"tilted by 1e-5 radians, still parallel", MakeNormalFrame({0, 0, 0}, {1e-5, 0, std::sqrt(1 - 1e-10)}), true},
      {"tilted by 1e-4 radians", MakeNormalFrame({0, 0, 0}, {1e-4, 0, std::sqrt(1 - 1e-8)}), false},
      {"perpendicular", MakeNormalFrame({0, 0, 0}, {1, 0, 0}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(base.Coincides(row.other), row.coincides);
  }

  // The offset is measured along the first plane's normal: far from the origin, a slight tilt adds up.
  const Plane tilted_far = MakeNormalFrame({1000, 0, 0}, {1e-5, 0, std::sqrt(1 - 1e-10)});
  EXPECT_TRUE(base.Coincides(tilted_far));
  // Seen from base the origins differ by 0 along z. Seen from tilted_far the distance is 1000 *
  // 1e-5 = 0.01, far above the tolerance, so swapping the two planes can change the answer.
  EXPECT_FALSE(tilted_far.Coincides(base));
}

TEST(PlanarPolygonTest, ProjectionMeasuresAlongTheAxesFromTheOrigin) {
  const Plane plane = MakeNormalFrame({1, 2, 3}, {1, 0, 0});  // axes (0, 0, -1) and (0, 1, 0)
  // The point is (6, 3, 1) from the origin of the plane. Along the axes this gives -1 and 3, and
  // the 6 along the normal drops out.
  const PlanarPoint2D projected = plane.Project({7, 5, 4});
  EXPECT_DOUBLE_EQ(projected.x, -1.0);
  EXPECT_DOUBLE_EQ(projected.y, 3.0);
}

TEST(PlanarPolygonTest, SignedAreaFollowsTheOrientation) {
  struct Row {
    const char* name;
    std::vector<PlanarPoint2D> polygon;
    double area;
  };
  // The triangle has legs 4 and 3, so its area is 4 * 3 / 2 = 6 wherever it lies. The L is a 2 by
  // 2 square without one unit square. Fewer than three points enclose nothing and give 0.
  const std::vector<Row> rows = {
      {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0},
      {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1.0},
      {"triangle away from the origin", {{10, 10}, {14, 10}, {10, 13}}, 6.0},
      {"concave L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0},
      {"no points", {}, 0.0},
      {"one point", {{3, 4}}, 0.0},
      {"two points", {{0, 0}, {1, 1}}, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(SignedArea2D(row.polygon), row.area);
  }
}

TEST(PlanarPolygonTest, EvenOddTestClassifiesTheBoundaryByItsComparisons) {
  const std::vector<PlanarPoint2D> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Clockwise and starting elsewhere: the order of the points does not matter.
  const std::vector<PlanarPoint2D> clockwise = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  struct Row {
    const char* name;
    PlanarPoint2D point;
    bool inside;
  };
  // The left and bottom edges belong to the square, the right and top edges do not. Squares laid
  // side by side therefore share no boundary point: (1, 0.5) is outside this one but on the left
  // edge of its right neighbour. The point at (-1, 0) is level with two vertices, where a careless
  // count of crossings could come out odd.
  const std::vector<Row> rows = {
      {"centre", {0.5, 0.5}, true},
      {"left edge", {0, 0.5}, true},
      {"bottom edge", {0.5, 0}, true},
      {"right edge", {1, 0.5}, false},
      {"top edge", {0.5, 1}, false},
      {"bottom-left corner", {0, 0}, true},
      {"bottom-right corner", {1, 0}, false},
      {"top-left corner", {0, 1}, false},
      {"left of the square at a vertex's height", {-1, 0}, false},
      {"right of the square", {2, 0.5}, false},
      {"NaN", {kPlanarNan, 0.5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PointInPolygon2D(square, row.point), row.inside);
    EXPECT_EQ(PointInPolygon2D(clockwise, row.point), row.inside);
  }

  // The notch of a U is outside; its arms are inside.
  const std::vector<PlanarPoint2D> u_shape = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  EXPECT_FALSE(PointInPolygon2D(u_shape, {1.5, 2}));
  EXPECT_TRUE(PointInPolygon2D(u_shape, {0.5, 2}));
  EXPECT_TRUE(PointInPolygon2D(u_shape, {2.5, 2}));
  EXPECT_FALSE(PointInPolygon2D({}, {0, 0}));
}

TEST(PlanarPolygonTest, PointInFaceExcludesTheHoles) {
  const PolygonSet face = SquareWithHoleAt(5);
  const Plane plane = MakeNormalFrame({0, 0, 5}, {0, 0, 1});
  // A frame whose origin is elsewhere on the plane and whose axes point other ways.
  const Plane facing_down = MakeNormalFrame({10, 10, 5}, {0, 0, -1});
  struct Row {
    const char* name;
    PlanarPoint point;
    bool in_face;
  };
  const std::vector<Row> rows = {
      {"between the outer loop and the hole", {3, 3, 5}, true},
      {"inside the hole", {1.5, 1.5, 5}, false},
      {"outside the outer loop", {5, 1.5, 5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PointInFacePolygon(face, plane, plane.Project(row.point)), row.in_face);
    EXPECT_EQ(PointInFacePolygon(face, facing_down, facing_down.Project(row.point)), row.in_face);
  }
  // Without an outer loop there is no face, so no point is inside.
  EXPECT_FALSE(PointInFacePolygon({}, plane, {3, 3}));
  // A face facing +x: its loops and the point reach the test through the frame's projection.
  const PolygonSet side = {{{2, 0, 0}, {2, 4, 0}, {2, 4, 4}, {2, 0, 4}}};
  // The frame has its origin at (2, 0, 0) and the axes -z and +y. The point (2, 1, 3) becomes (-3,
  // 1), inside the projected square from (-4, 0) to (0, 4), while (2, 5, 3) becomes (-3, 5), above
  // it.
  const Plane side_plane = MakePolygonFrame(side);
  EXPECT_TRUE(PointInFacePolygon(side, side_plane, side_plane.Project({2, 1, 3})));
  EXPECT_FALSE(PointInFacePolygon(side, side_plane, side_plane.Project({2, 5, 3})));
}

TEST(PlanarPolygonTest, BoundsCoverEveryLoopAndStayEmptyWithoutPoints) {
  struct Row {
    const char* name;
    PolygonSet polygons;
    cgmath::BBox3<double> bounds;
  };
  // The empty box has its minimum above its maximum, so the first point added replaces both.
  const cgmath::BBox3<double> empty{{kPlanarInf, kPlanarInf, kPlanarInf}, {-kPlanarInf, -kPlanarInf, -kPlanarInf}};
  // In the last row each side of the box needs the right point: the lowest x, y and z come from
  // three different points, and an empty loop lies between the loops that hold them.
  const std::vector<Row> rows = {
      {"no polygons", {}, empty},
      {"only empty polygons", {{}, {}}, empty},
      {"outer loop and hole", SquareWithHoleAt(5), {{0, 0, 5}, {4, 4, 5}}},
      {"points spread over two loops", {{{1, -2, 0}}, {}, {{-1, 0, 3}, {0, 5, -4}}}, {{-1, -2, -4}, {1, 5, 3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PolygonsBounds(row.polygons), row.bounds);
  }
}

TEST(PlanarPolygonTest, ReversingAndTranslatingTouchEveryLoop) {
  PolygonSet polygons = SquareWithHoleAt(0);
  // An empty loop must pass through the reversal and keep its place.
  polygons.emplace_back();
  ReversePolygons(polygons);
  const PolygonSet reversed = {
      {{0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}, {{2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}}, {}};
  // Reversing only reorders the points, so the comparison is exact; the former first point of a
  // loop is now its last.
  EXPECT_EQ(polygons, reversed);

  // Moves every point by the same vector, such as (1, 2, 0) to (2, 1, 2), and leaves the order
  // within the loops alone. Small whole numbers add without rounding, so this comparison is exact
  // too.
  const PolygonSet moved = TranslatePolygons(SquareWithHoleAt(0), {1, -1, 2});
  const PolygonSet expected = {{{1, -1, 2}, {5, -1, 2}, {5, 3, 2}, {1, 3, 2}},
                               {{2, 0, 2}, {2, 1, 2}, {3, 1, 2}, {3, 0, 2}}};
  EXPECT_EQ(moved, expected);
}

}  // namespace
}  // namespace model::detail
