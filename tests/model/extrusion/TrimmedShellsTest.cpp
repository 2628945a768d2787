// Tests of trimmed surfaces and shells: surfaces cut by a closed shell, swept overlaps, and a cube face pushed out
// and in.
#include <gtest/gtest.h>

#include <vector>

#include "extrusion/ShellShapes.h"
#include "extrusion/detail/ShellChecks.h"
#include "extrusion/detail/TrimmedShells.h"

namespace model::detail::extrusion::shapes {
namespace {

// These tests run the polygon routines behind an extrusion on small boxes and rectangles.
// SubtractClosedShell cuts a surface by a closed shell, SweptOverlap tells whether a face reaches
// into the prism swept from a base, and Trim moves one face of a closed shell. Trim returns the
// remaining pieces of each input face under the same index, with the moved cap and any
// free-standing new walls in separate lists. Results are compared through bounds and areas, so the
// order of corners within a polygon doesn't matter.
constexpr size_t kBottom = 0;
// Both constants index the list returned by Box, as do the loops over sides 2 to 5, so they depend
// on its face order.
constexpr size_t kTop = 1;

// Contact counts as covered: a surface lying in the plane of the cube's top loses the part over
// the cube, x from 0 to 1, and keeps x from 1 to 2. When the shell doesn't reach the surface, it
// comes back whole with trimmed false.
TEST(SubtractClosedShellTest, KeepsWhatLiesOutsideTheShell) {
  struct Row {
    const char* name;
    PolygonSet surface;
    std::vector<PolygonSet> shell;
    bool trimmed;
    cgmath::BBox3<double> remaining;
  };
  const Row rows[] = {
      {"cube over the left half",
       {Rectangle(0, 0, 2, 1, 0.5)},
       Box({-1, -1, 0}, {1, 2, 1}),
       true,
       {{1, 0, 0.5}, {2, 1, 0.5}}},
      {"cube missing the surface",
       {Rectangle(0, 0, 2, 1, 0.5)},
       Box({5, 5, 5}, {6, 6, 6}),
       false,
       {{0, 0, 0.5}, {2, 1, 0.5}}},
      {"surface lying on the cube's top", {Rectangle(0, 0, 2, 1, 1)}, UnitCube(), true, {{1, 0, 1}, {2, 1, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto result = SubtractClosedShell(row.surface, row.shell);
    // The streamed message is evaluated only when the assertion fails, so error() is never called
    // on a successful result.
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->trimmed, row.trimmed);
    ASSERT_EQ(result->polygons.size(), 1u);
    const cgmath::BBox3<double> box = PolygonsBounds(result->polygons.front());
    EXPECT_EQ(box.min, row.remaining.min);
    EXPECT_EQ(box.max, row.remaining.max);
  }
}

// Contact doesn't count here, unlike in SubtractClosedShell: faces on the far end or on a side
// wall give false. The face across the middle is larger than the base, so its corners all lie
// outside the prism and only its area shows the overlap. The base faces +z, so a negative distance
// sweeps down, and a face at z = -0.5 lies inside the prism from -1 to 0.
TEST(SweptOverlapTest, CountsOnlyAreaStrictlyInsideThePrism) {
  const PolygonSet base = {Rectangle(0, 0, 1, 1)};
  struct Row {
    const char* name;
    PolygonSet face;
    double distance;
    bool overlap;
  };
  const Row rows[] = {
      {"face at the far end", {Rectangle(0, 0, 1, 1, 1)}, 1.0, false},
      {"face across the middle", {Rectangle(-1, -1, 2, 2, 0.5)}, 1.0, true},
      {"face touching a side wall", {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}, 1.0, false},
      {"face beside the prism", {Rectangle(2, 0, 3, 1, 0.5)}, 1.0, false},
      {"face below, prism upwards", {Rectangle(0, 0, 1, 1, -0.5)}, 1.0, false},
      {"face below, prism downwards", {Rectangle(0, 0, 1, 1, -0.5)}, -1.0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto overlap = SweptOverlap(row.face, base, row.distance);
    ASSERT_TRUE(overlap) << overlap.error().message;
    EXPECT_EQ(*overlap, row.overlap);
  }
  // An empty face polygon is reported as an error instead of counting as no overlap.
  EXPECT_EQ(Outcome(SweptOverlap({}, base, 1.0)), "extrusion produces a degenerate polygon");
}

struct TrimCase {
  double distance;
  double side_height;  // the side faces span z from 0 to this
  double cap_height;
};

class TrimCubeTopTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimCubeTopTest, MovesTheTopAndResizesTheSides) {
  const TrimCase& row = GetParam();
  const std::vector<PolygonSet> cube = UnitCube();
  const auto trimmed = Trim(cube, kTop, row.distance);
  ASSERT_TRUE(trimmed) << trimmed.error().message;
  ASSERT_EQ(trimmed->faces.size(), 6u);
  ASSERT_EQ(trimmed->faces[kBottom].size(), 1u);
  EXPECT_NEAR(PolygonArea(trimmed->faces[kBottom].front()), 1.0, 1e-12);
  EXPECT_EQ(PolygonsBounds(trimmed->faces[kBottom].front()).max.z, 0.0);
  // The selected face leaves an empty list in its slot so that the other indices keep matching the
  // input. Its moved copy is returned in cap.
  EXPECT_TRUE(trimmed->faces[kTop].empty());
  for (size_t side = 2; side < 6; ++side) {
    SCOPED_TRACE(side);
    ASSERT_EQ(trimmed->faces[side].size(), 1u);
    const cgmath::BBox3<double> box = PolygonsBounds(trimmed->faces[side].front());
    EXPECT_EQ(box.min.z, 0.0);
    EXPECT_NEAR(box.max.z, row.side_height, 1e-12);
    EXPECT_NEAR(PolygonArea(trimmed->faces[side].front()), row.side_height, 1e-12);
  }
  ASSERT_EQ(trimmed->cap.size(), 1u);
  const cgmath::BBox3<double> cap = PolygonsBounds(trimmed->cap.front());
  EXPECT_NEAR(cap.min.z, row.cap_height, 1e-12);
  EXPECT_NEAR(cap.max.z, row.cap_height, 1e-12);
  EXPECT_NEAR(PolygonArea(trimmed->cap.front()), 1.0, 1e-12);
  // The new walls lie in the planes of the cube's own sides, so they lengthen or shorten those
  // faces and none is left to stand alone.
  EXPECT_TRUE(trimmed->sides.empty());
}

INSTANTIATE_TEST_SUITE_P(PushedAndPulled, TrimCubeTopTest,
                         testing::Values(TrimCase{1.0, 2.0, 2.0}, TrimCase{-0.5, 0.5, 0.5}));

TEST(TrimTest, AddingBesideAWallKeepsTheNewSides) {
  // A box pushed out from the left part of its top: the walls over the inner edge stand on their own.
  std::vector<PolygonSet> shell = UnitCube();
  // The top is split at x = 0.5 and only the left half moves. Three of its new walls continue the
  // cube's sides, while the fourth, at x = 0.5 with z from 1 to 2 and area 1, has no face to join
  // and is returned in sides.
  shell[kTop] = {Rectangle(0, 0, 0.5, 1, 1)};
  shell.push_back({Rectangle(0.5, 0, 1, 1, 1)});
  const auto trimmed = Trim(shell, kTop, 1.0);
  ASSERT_TRUE(trimmed) << trimmed.error().message;
  ASSERT_EQ(trimmed->sides.size(), 1u);
  EXPECT_NEAR(PolygonArea(trimmed->sides.front()), 1.0, 1e-12);
  EXPECT_EQ(PolygonsBounds(trimmed->sides.front()).min.x, 0.5);
  // Only the face pieces, the cap and the sides together close the shell. Without the sides there
  // would be a gap above the inner edge.
  EXPECT_TRUE(CheckClosedShell([&] {
    std::vector<PolygonSet> all;
    for (const PolygonSetList& face : trimmed->faces) all.insert(all.end(), face.begin(), face.end());
    all.insert(all.end(), trimmed->cap.begin(), trimmed->cap.end());
    all.insert(all.end(), trimmed->sides.begin(), trimmed->sides.end());
    return all;
  }()));
}

TEST(TrimTest, RefusesOpenAndFlatShells) {
  std::vector<PolygonSet> open = UnitCube();
  open.pop_back();
  // Two coincident rectangles wound in opposite directions match every edge with its reverse, so
  // this shell counts as closed and is refused for its zero volume instead. The open shell has
  // lost its last face, the right side.
  const std::vector<PolygonSet> flat = {{Rectangle(0, 0, 1, 1)}, {Reversed(Rectangle(0, 0, 1, 1))}};
  EXPECT_EQ(Outcome(Trim(open, kTop, 1.0)),
            "extrusion intersecting cuts require a closed, consistently oriented shell");
  EXPECT_EQ(Outcome(Trim(flat, 0, 1.0)), "extrusion requires a shell with nonzero volume");
}

}  // namespace
}  // namespace model::detail::extrusion::shapes
