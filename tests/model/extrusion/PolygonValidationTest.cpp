// Tests of the polygon gate of extrusion and of its boundary simplicity test.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "extrusion/detail/PolygonValidation.h"

namespace model::detail::extrusion {
namespace {

using Loop3 = std::vector<cgmath::Point3<double>>;

constexpr const char* kDegenerate = "extrusion produces a degenerate polygon";
constexpr const char* kWinding = "extrusion produces invalid loop winding";
constexpr const char* kNonplanar = "extrusion produces nonfinite or nonplanar geometry";
constexpr const char* kIntersecting = "extrusion produces intersecting polygon boundaries";

// The square [x0, x1] x [y0, y1] at height z, counter-clockwise seen from +z.
Loop3 SquareLoop(double x0, double y0, double x1, double y1, double z = 0) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// The same square wound clockwise, as a hole of a counter-clockwise outer loop is.
Loop3 SquareHole(double x0, double y0, double x1, double y1, double z = 0) {
  // Reversing keeps the points and flips only the normal, which gives the opposite winding that a
  // hole must have.
  Loop3 loop = SquareLoop(x0, y0, x1, y1, z);
  std::ranges::reverse(loop);
  return loop;
}

Loop3 ReversedLoop(Loop3 loop) {
  std::ranges::reverse(loop);
  return loop;
}

// The error message, or "" for success.
std::string ValidationMessage(const PolygonSet& polygon) {
  // Besides returning the message, this checks on each refusal that the error has the geometry
  // code and names no entities or contexts, so the tables below need only compare texts.
  const std::expected<void, ModelError> result = ValidatePolygon(polygon);
  if (result) return "";
  EXPECT_EQ(result.error().code, ModelError::kGeometry);
  EXPECT_TRUE(result.error().entity_ids.empty());
  EXPECT_TRUE(result.error().context_ids.empty());
  return result.error().message;
}

TEST(PolygonValidationTest, AcceptsSimpleFacesInAnyPlane) {
  struct Row {
    const char* name;
    PolygonSet polygon;
  };
  // The clockwise square shows that an outer loop may run either way; a hole is judged against its
  // own outer loop, not against a fixed direction. The tilted face lies in the plane z = x, where
  // coordinates near 1000 leave larger rounding errors than near the origin.
  const std::vector<Row> rows = {
      {"triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}},
      {"clockwise square", {ReversedLoop(SquareLoop(0, 0, 1, 1))}},
      {"three collinear points in order", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}}},
      {"concave L", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}}},
      {"square with two holes", {SquareLoop(0, 0, 10, 10), SquareHole(1, 1, 3, 3), SquareHole(5, 5, 8, 8)}},
      {"negative zero coordinates", {{{-0.0, -0.0, -0.0}, {1, -0.0, -0.0}, {1, 1, -0.0}, {-0.0, 1, -0.0}}}},
      {"tilted and far from the origin",
       {{{1000, 1000, 1000}, {1001, 1000, 1001}, {1001, 1001, 1001}, {1000, 1001, 1000}}}},
      {"upright with a hole",
       {{{0, 0, 0}, {0, 4, 0}, {0, 4, 4}, {0, 0, 4}}, {{0, 1, 1}, {0, 1, 2}, {0, 2, 2}, {0, 2, 1}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValidationMessage(row.polygon), "");
  }
}

TEST(PolygonValidationTest, RefusesWithTheFirstFailingTestsMessage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    PolygonSet polygon;
    const char* message;
  };
  // Where a row breaks several rules, the message shows which test runs first. A NaN makes an
  // outer loop degenerate but a hole wrongly wound, and so does having only two points. The bow
  // tie's lobes differ in size, giving a signed area of -2 rather than 0, so it still has a normal
  // and gets as far as the crossing at (4/3, 2/3).
  const std::vector<Row> rows = {
      {"no loop", {}, kDegenerate},
      {"outer loop of two points", {{{0, 0, 0}, {1, 0, 0}}}, kDegenerate},
      {"collinear outer loop", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, kDegenerate},
      {"NaN in the outer loop", {{{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}}}, kDegenerate},
      {"infinity in the outer loop", {{{0, 0, 0}, {1, 0, 0}, {inf, 1, 0}}}, kDegenerate},
      {"NaN in a hole", {SquareLoop(0, 0, 4, 4), {{1, 1, 0}, {1, 2, 0}, {nan, 2, 0}}}, kWinding},
      {"hole wound like the outer loop", {SquareLoop(0, 0, 4, 4), SquareLoop(1, 1, 2, 2)}, kWinding},
      {"hole at a right angle", {SquareLoop(0, 0, 4, 4), {{1, 1, 0}, {2, 1, 0}, {2, 1, 1}}}, kWinding},
      {"hole of two points", {SquareLoop(0, 0, 4, 4), {{1, 1, 0}, {2, 1, 0}}}, kWinding},
      {"empty hole", {SquareLoop(0, 0, 4, 4), {}}, kWinding},
      {"warped outer loop", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1e-6}, {0, 1, 0}}}, kNonplanar},
      {"hole 1e-6 above the outer loop", {SquareLoop(0, 0, 4, 4), SquareHole(1, 1, 2, 2, 1e-6)}, kNonplanar},
      // Loops are checked in order, winding before planarity within each.
      {"first hole wound wrongly, second not planar",
       {SquareLoop(0, 0, 10, 10), SquareLoop(1, 1, 2, 2), SquareHole(5, 5, 6, 6, 1)},
       kWinding},
      {"outer loop not planar, first hole wound wrongly",
       {{{0, 0, 0}, {10, 0, 0}, {10, 10, 1e-6}, {0, 10, 0}}, SquareLoop(1, 1, 2, 2)},
       kNonplanar},
      {"consecutive points 1e-9 apart", {{{0, 0, 0}, {1, 0, 0}, {1, 1e-9, 0}, {1, 1, 0}, {0, 1, 0}}}, kIntersecting},
      {"spike", {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 3, 0}, {1, 2, 0}, {0, 2, 0}}}, kIntersecting},
      {"self-crossing bow tie", {{{0, 0, 0}, {4, 2, 0}, {4, 0, 0}, {0, 1, 0}}}, kIntersecting},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValidationMessage(row.polygon), row.message);
  }
}

TEST(PolygonValidationTest, ReversingAWronglyWoundHoleMakesItPass) {
  // Both loops run counter-clockwise, and that is the only thing wrong: the same points pass once
  // the hole is reversed. Validation takes the polygon as const, so turning the hole is up to the
  // caller.
  PolygonSet polygon = {SquareLoop(0, 0, 4, 4), SquareLoop(1, 1, 2, 2)};
  EXPECT_EQ(ValidationMessage(polygon), kWinding);
  std::ranges::reverse(polygon[1]);
  EXPECT_EQ(ValidationMessage(polygon), "");
}

// Calling the boundary test directly reaches loops that the full validation refuses earlier for
// another reason, such as empty loops and loops of one or two points.
TEST(PolygonValidationTest, SimpleBoundariesRefuseTouchesCrossingsAndStrayHoles) {
  const Plane plane = MakeNormalFrame({}, {0, 0, 1});
  struct Row {
    const char* name;
    PolygonSet polygon;
    bool simple;
  };
  // Touching counts as much as crossing: one shared point, such as (3, 3, 0) between two holes, is
  // enough to fail. Neighbouring edges do share an end, so for them only turning back or zero
  // length is refused. In the last rows no edges meet at all, so only testing whether one loop
  // lies inside another finds the fault, and the two nested-hole rows swap the order to cover both
  // directions.
  const std::vector<Row> rows = {
      {"square", {SquareLoop(0, 0, 1, 1)}, true},
      {"square with a hole", {SquareLoop(0, 0, 4, 4), SquareHole(1, 1, 2, 2)}, true},
      // In a triangle every pair of edges is adjacent: only the turn-back test applies.
      {"triangle", {{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}}, true},
      {"straight continuation", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, true},
      {"two points back and forth", {{{0, 0, 0}, {1, 0, 0}}}, false},
      {"one point", {{{0, 0, 0}}}, false},
      {"empty loop", {{}}, false},
      {"repeated point", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, false},
      {"closing repeat of the first point", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, false},
      {"spike", {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}}}, false},
      {"figure eight through one vertex", {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}}}, false},
      {"vertex touching a non-adjacent edge", {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 0, 0}, {0, 4, 0}}}, false},
      {"hole touching the outer loop at one point", {SquareLoop(0, 0, 4, 4), {{0, 2, 0}, {1, 1, 0}, {1, 3, 0}}}, false},
      {"hole touching another hole", {SquareLoop(0, 0, 10, 10), SquareHole(1, 1, 3, 3), SquareHole(3, 3, 5, 5)}, false},
      {"hole crossing the outer loop", {SquareLoop(0, 0, 4, 4), SquareHole(3, 1, 5, 2)}, false},
      {"hole outside the outer loop", {SquareLoop(0, 0, 4, 4), SquareHole(5, 5, 6, 6)}, false},
      {"hole inside another hole", {SquareLoop(0, 0, 10, 10), SquareHole(1, 1, 8, 8), SquareHole(2, 2, 3, 3)}, false},
      {"hole around another hole", {SquareLoop(0, 0, 10, 10), SquareHole(2, 2, 3, 3), SquareHole(1, 1, 8, 8)}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HasSimpleBoundaries(row.polygon, plane), row.simple);
  }
}

TEST(PolygonValidationTest, SimpleBoundariesTestHolesInTheGivenPlane) {
  // An upright face: its holes are found inside only through a frame of its own plane.
  const PolygonSet polygon = {{{0, 0, 0}, {0, 4, 0}, {0, 4, 4}, {0, 0, 4}},
                              {{0, 1, 1}, {0, 1, 2}, {0, 2, 2}, {0, 2, 1}}};
  // Along its own normal the face shows its true shape, with the hole spanning 1 to 2 inside a
  // square of side 4.
  EXPECT_TRUE(HasSimpleBoundaries(polygon, MakeNormalFrame({}, {1, 0, 0})));
  // Seen along z, both loops shrink to the line x = 0, which has no inside for the hole to lie in.
  // A caller therefore has to pass a frame that matches the polygon.
  EXPECT_FALSE(HasSimpleBoundaries(polygon, MakeNormalFrame({}, {0, 0, 1})));
}

}  // namespace
}  // namespace model::detail::extrusion
