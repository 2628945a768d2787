// Tests of the face hole check and its two polygon predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/FaceHoles.h"

namespace model::detail {
namespace {

using HolePoint2D = cgmath::Point2<double>;
using HolePolygon2D = std::vector<HolePoint2D>;
using test::P3;

// Corners run counter-clockwise from the lower left for a positive side, and the last is not
// repeated; the closing edge is implied.
HolePolygon2D Square2D(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// Contact at single points is allowed. A crossing needs edges that pass through each other or run
// along each other for more than a tiny length.
TEST(FaceHolesTest, BoundariesCrossOnlyWhenEdgesCrossOrRunAlong) {
  struct Row {
    const char* name;
    HolePolygon2D a;
    HolePolygon2D b;
    bool cross;
  };
  // In the edge-piece row both squares have a side on x = 2, one over y 0 to 2 and the other over
  // 1 to 3, so they share a length of 1 and cross. In the 0.5e-9 row the common piece on x = 1 is
  // only that long and counts as a touch. One square inside the other has no boundary contact at
  // all, so containment must be found by other means.
  const std::vector<Row> rows = {
      {"apart", Square2D(0, 0, 1), Square2D(3, 0, 1), false},
      {"overlapping squares", Square2D(0, 0, 2), Square2D(1, 1, 2), true},
      {"sharing an edge piece", Square2D(0, 0, 2), Square2D(2, 1, 2), true},
      {"touching at a corner", Square2D(0, 0, 1), Square2D(1, 1, 1), false},
      {"a corner on an edge", Square2D(0, 0, 2), {{2, 1}, {3, 0}, {3, 2}}, false},
      {"collinear contact of 0.5e-9", Square2D(0, 0, 1), {{1, 1 - 0.5e-9}, {2, 1 - 0.5e-9}, {2, 3}, {1, 3}}, false},
      {"one inside the other", Square2D(0, 0, 4), Square2D(1, 1, 1), false},
      {"no points", Square2D(0, 0, 1), {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Run in both orders, since the answer must not depend on which polygon comes first.
    EXPECT_EQ(BoundariesCross(row.a, row.b), row.cross);
    EXPECT_EQ(BoundariesCross(row.b, row.a), row.cross);
  }
}

// Asks whether the boundary of p has a point of the wanted class relative to q, so swapping p and
// q changes the question: an inner square is inside the outer one, while the outer one is outside
// the inner.
TEST(FaceHolesTest, PointClassesAreSampledAtVerticesAndBetweenCuts) {
  struct Row {
    const char* name;
    HolePolygon2D p;
    HolePolygon2D q;
    PointClass wanted;
    bool found;
  };
  // A small diamond on the first third of the bottom edge of the triangle: only the piece of that edge between the
  // diamond's two corners has its middle inside the diamond.
  const HolePolygon2D triangle = {{0, 0}, {4, 0}, {2, 5}};
  // Cuts the bottom edge at x = 0.5 and x = 1.5. The middle of that piece, (1, 0), is inside,
  // whereas the middle of the whole edge, (2, 0), is outside, as are all three corners of the
  // triangle.
  const HolePolygon2D diamond = {{0.5, 0}, {1, 0.5}, {1.5, 0}, {1, -0.5}};
  // In the diagonal row all three vertices of p lie on the square's boundary; only the middle of
  // the diagonal, (1, 1), is inside, so testing vertices alone would miss it. For identical
  // squares every sample is on the boundary, hence neither inside nor outside.
  const std::vector<Row> rows = {
      {"inner square inside", Square2D(1, 1, 1), Square2D(0, 0, 4), PointClass::kInside, true},
      {"inner square never outside", Square2D(1, 1, 1), Square2D(0, 0, 4), PointClass::kOutside, false},
      {"outer square outside", Square2D(0, 0, 4), Square2D(1, 1, 1), PointClass::kOutside, true},
      {"a diagonal through the interior", {{0, 0}, {2, 2}, {0, 2}}, Square2D(0, 0, 2), PointClass::kInside, true},
      {"same square only on the boundary", Square2D(0, 0, 2), Square2D(0, 0, 2), PointClass::kInside, false},
      {"same square on the boundary", Square2D(0, 0, 2), Square2D(0, 0, 2), PointClass::kOnBoundary, true},
      {"cut by the other's corners", triangle, diamond, PointClass::kInside, true},
      {"no points", {}, Square2D(0, 0, 1), PointClass::kOutside, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HasPointOfClass(row.p, row.q, row.wanted), row.found);
  }
}

// The message carries the face id and the reason, while the context number appears only in
// context_ids.
TEST(FaceHolesTest, ErrorNamesTheFaceAndItsContext) {
  const ModelError error = MakeFaceHoleError(EntityId(42), 7, "has a degenerate hole boundary");
  EXPECT_EQ(error.code, ModelError::kGeometry);
  EXPECT_EQ(error.message, "face 42 has a degenerate hole boundary");
  EXPECT_EQ(error.entity_ids, std::vector<uint64_t>{42});
  EXPECT_EQ(error.context_ids, std::vector<uint64_t>{7});
}

constexpr const char* kCrossing = "has a hole crossing, coinciding with, or outside its outer boundary";
// Expected only in mode 1. Mode 0 does not compare holes with each other, so the same faces pass
// there.
constexpr const char* kOverlapping = "has overlapping or nested holes";

// The square [0, 10]^2 in the plane z = 0, counter-clockwise.
std::vector<P3> Outer() {
  return test::Square(0, 0, 10);
}
// An L in the square [0, 10]^2 whose notch [4, 10]^2 lies inside the outer loop's box but outside the loop.
std::vector<P3> LShape() {
  return {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}};
}
// A polygon of the plane z = 0 through the given (x, y) points.
std::vector<P3> Flat(std::initializer_list<HolePoint2D> points) {
  std::vector<P3> polygon;
  for (const HolePoint2D& p : points) polygon.push_back({p.x, p.y, 0});
  return polygon;
}

// A face reports one reason, the first met, so the order of the checks is part of what the table
// fixes.
TEST(FaceHolesTest, FacesWithUnusableHolesFailWithTheFirstReason) {
  // A NaN coordinate has to be caught before any comparison of points, since every ordered
  // comparison with NaN is false.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    std::vector<std::vector<P3>> loops;  // outer loop first
    const char* strict;                  // the reason in the strict mode, null when the face passes
    const char* lenient;                 // the reason in mode 0
  };
  // Flat outer loops matter only when there are holes to place. The two slivers bracket the area
  // limit: base 1 and height 2e-14 give 1e-14, which is refused, while height 2e-12 gives 1e-12
  // and passes. The notch hole is inside the box of the L but outside its loop, so a box test is
  // not enough. With overlapping holes before a degenerate one, mode 1 stops at the overlap and
  // mode 0 goes on to the degenerate hole. The walls have x = 0 throughout, so dropping z would
  // flatten them to a line.
  const std::vector<Row> rows = {
      {"outer loop only, even without a normal", {Flat({{0, 0}, {1, 0}, {2, 0}})}, nullptr, nullptr},
      {"one hole inside", {Outer(), test::Square(2, 2, 3)}, nullptr, nullptr},
      {"outer loop without a normal",
       {Flat({{0, 0}, {1, 0}, {2, 0}}), test::Square(2, 2, 3)},
       "has no usable outer boundary for its holes",
       "has no usable outer boundary for its holes"},
      {"a non-finite hole point",
       {Outer(), {{2, 2, 0}, {3, 2, 0}, {nan, 3, 0}}},
       "has a non-finite hole projection",
       "has a non-finite hole projection"},
      {"a two-point hole",
       {Outer(), Flat({{2, 2}, {3, 3}})},
       "has a degenerate hole boundary",
       "has a degenerate hole boundary"},
      {"a hole of area 1e-14",
       {Outer(), Flat({{1, 1}, {2, 1}, {1.5, 1 + 2e-14}})},
       "has a degenerate hole boundary",
       "has a degenerate hole boundary"},
      {"a sliver hole of area 1e-12", {Outer(), Flat({{1, 1}, {2, 1}, {1.5, 1 + 2e-12}})}, nullptr, nullptr},
      {"a hole touching the outer loop at a vertex", {Outer(), Flat({{0, 5}, {2, 4}, {2, 6}})}, nullptr, nullptr},
      {"a hole along the outer loop", {Outer(), Flat({{0, 4}, {2, 4}, {2, 6}, {0, 6}})}, kCrossing, kCrossing},
      {"a hole across the outer loop", {Outer(), test::Square(8, 8, 4)}, kCrossing, kCrossing},
      {"a hole outside", {Outer(), test::Square(20, 20, 1)}, kCrossing, kCrossing},
      {"a hole in the arm of an L", {LShape(), test::Square(6, 1, 2)}, nullptr, nullptr},
      {"a hole in the notch of an L", {LShape(), test::Square(6, 6, 2)}, kCrossing, kCrossing},
      {"holes sharing a vertex", {Outer(), test::Square(1, 1, 2), test::Square(3, 3, 2)}, nullptr, nullptr},
      {"holes sharing an edge piece", {Outer(), test::Square(1, 1, 2), test::Square(3, 2, 2)}, kOverlapping, nullptr},
      {"a hole inside a hole", {Outer(), test::Square(1, 1, 5), test::Square(2, 2, 1)}, kOverlapping, nullptr},
      {"crossing holes", {Outer(), test::Square(1, 1, 3), test::Square(2, 2, 3)}, kOverlapping, nullptr},
      {"a degenerate hole after overlapping ones",
       {Outer(), test::Square(1, 1, 3), test::Square(2, 2, 3), Flat({{7, 7}, {8, 8}})},
       kOverlapping,
       "has a degenerate hole boundary"},
      {"a hole in a wall facing x",
       {{{0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}}, {{0, 2, 2}, {0, 2, 4}, {0, 4, 4}}},
       nullptr,
       nullptr},
      {"a crossing hole in a wall facing x",
       {{{0, 0, 0}, {0, 10, 0}, {0, 10, 10}, {0, 0, 10}}, {{0, 8, 8}, {0, 8, 12}, {0, 12, 12}}},
       kCrossing,
       kCrossing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new builder for each row, so no geometry of an earlier row is present.
    ModelBuilder builder;
    // Creates context 1, so the face lies outside the root and the error must carry a context
    // number other than 0.
    builder.AddComponentDefinition("holder");
    const Entities context(builder.RootEntities().GetState(), 1);
    const Face face = test::AddPolygonFace(builder, context, row.loops);
    // The pointer from lock lasts only for this statement; the reference stays good because the
    // builder still owns the state. Build is not called, so the check meets the holes just as they
    // were added.
    const ModelState& state = *context.GetState().lock();
    // Mode 1 is the strict one. Both modes read the same face.
    for (const int32_t mode : {1, 0}) {
      SCOPED_TRACE(mode);
      const char* reason = mode == 1 ? row.strict : row.lenient;
      const std::optional<ModelError> error = CheckFaceHoles(state, face.GetId(), 1, mode);
      if (reason == nullptr) {
        // The message is streamed only when the expectation fails, which is when an error exists
        // to read from.
        EXPECT_FALSE(error.has_value()) << error->message;
      } else {
        ASSERT_TRUE(error.has_value());
        // Compares the whole error, with code, message, entity ids and context ids.
        EXPECT_EQ(*error, MakeFaceHoleError(face.GetId(), 1, reason));
      }
    }
  }
}

// A plate of holes set like the dark squares of a chessboard, each sharing corners with its diagonal neighbours;
// then one more hole overlapping the first.
TEST(FaceHolesTest, ManyHolesAreTestedAgainstEachOther) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<std::vector<P3>> loops = {test::Square(0, 0, 100)};
  for (int row = 0; row < 40; ++row) {
    // Starting at row % 2 shifts every other row by one, which gives 20 holes in each of 40 rows,
    // 800 in all. They fill the area from 1 to 41, well within the plate, and meet only at
    // corners, which is allowed.
    for (int column = row % 2; column < 40; column += 2) loops.push_back(test::Square(1 + column, 1 + row, 1));
  }
  const Face sound = test::AddPolygonFace(builder, root, loops);
  // Covers 1.5 to 2.5 both ways and so overlaps the first hole, which covers 1 to 2. Being last in
  // the list, it is found only if holes far apart in the order are compared too.
  loops.push_back(test::Square(1.5, 1.5, 1));
  const Face overlapping = test::AddPolygonFace(builder, root, loops);
  const ModelState& state = *root.GetState().lock();
  // Context 0 is the root, and mode 1 turns on the comparison between holes.
  const std::optional<ModelError> none = CheckFaceHoles(state, sound.GetId(), 0, 1);
  EXPECT_FALSE(none.has_value()) << none->message;
  EXPECT_EQ(CheckFaceHoles(state, overlapping.GetId(), 0, 1), MakeFaceHoleError(overlapping.GetId(), 0, kOverlapping));
}

}  // namespace
}  // namespace model::detail
