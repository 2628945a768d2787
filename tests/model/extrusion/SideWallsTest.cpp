// Side walls: which edges get one, which surrounding faces take a moved edge in instead, and how a twisted wall is
// split.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::MakeEdgeKey;
using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// Each test plans an extrusion of selected faces through PlannerFixture and checks the side walls
// the planner adds or leaves out. Most take a planner from Built, which holds the moved faces and
// walls in new_faces, the flat walls as indices in planar_walls, and the edges that neighbours
// take in under surrounding_faces. The twist test starts from Solved instead, moves two copies by
// hand and calls BuildSideWalls itself. WallCount must run before ReshapeSurroundingFaces, since
// the rebuilt neighbours also go into new_faces unreported and with an empty record, and would
// count as walls.
size_t WallCount(const ExtrudeFacesPlanner& planner) {
  return static_cast<size_t>(std::ranges::count_if(
      planner.new_faces, [](const NewFace& face) { return !face.reported && face.record.loops.empty(); }));
}

// Walls are counted as faces, so the totals hold because the walls here are flat; a twisted one
// adds two triangles. Two squares have 8 edge sides, and one group drops both sides of the shared
// edge, leaving 6. With a group per face the fold keeps both, giving 8. The framed square has a
// neighbour on all four edges, but one in its own plane, so it still gets 4 walls.
TEST(ExtrudeSideWalls, EdgesGetAWallUnlessTheirFacesMoveTogetherOrANeighbourTakesTheMovedEdgeIn) {
  struct Case {
    const char* name;
    MeshSpec mesh;
    std::vector<size_t> selected;
    bool separate;
    size_t walls;
  };
  // A 3 x 3 square with a unit square hole, and the unit square filling it.
  const MeshSpec framed{{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                        {{{0, 1, 2, 3}, {4, 7, 6, 5}}, {{4, 5, 6, 7}}}};
  const std::vector<Case> cases{
      {"two squares of one group", SquaresInARow(2), {0, 1}, false, 6},
      {"a bent sheet, one group", BentSheet(), {0, 1}, false, 6},
      {"a bent sheet, a group per face: a wall from each side of the fold", BentSheet(), {0, 1}, true, 8},
      {"a square inside a larger face", framed, {1}, false, 4},
      {"a box top, its sides reshaped", {pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()}, {1}, false, 0},
  };
  for (const Case& c : cases) {
    const PlannerFixture fixture(c.mesh);
    const ExtrudeFacesPlanner planner = fixture.Built(c.selected, 0.5, c.separate);
    EXPECT_EQ(WallCount(planner), c.walls) << c.name;
  }
}

// Face 1 is the box top and faces 2 to 5 are its sides. Each side borders the top along one edge,
// so its map holds a single entry from that edge to group 0, whether the top is pushed out or
// pulled in.
TEST(ExtrudeSideWalls, ABoxTopsSidesAreRecordedWithTheirEdgeAndGroup) {
  const PlannerFixture fixture({pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()});
  for (const double distance : {0.5, -0.5}) {
    const ExtrudeFacesPlanner planner = fixture.Built({1}, distance);
    ASSERT_EQ(planner.surrounding_faces.size(), 4u) << distance;
    for (size_t side = 2; side < 6; ++side) {
      const auto& edges = planner.surrounding_faces.at(fixture.faces[side]);
      ASSERT_EQ(edges.size(), 1u) << side;
      EXPECT_EQ(edges.begin()->second, 0) << side;
    }
  }
}

// new_faces[0] is the moved face, so the four walls take indices 1 to 4, and planar_walls refers
// to them by those indices. No wall is split here, so no diagonal is added to soft_edges.
TEST(ExtrudeSideWalls, FlatWallsAreListedForTheMergeAndFlippedWallsRunTheOtherWay) {
  const PlannerFixture fixture({{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  const VertexKey a{fixture.Vertex({0, 0, 0}), -1};
  const VertexKey b{fixture.Vertex({2, 0, 0}), -1};
  for (const double distance : {1.0, -1.0}) {
    const ExtrudeFacesPlanner planner = fixture.Built({0}, distance);
    // The wall along the first edge follows the moved face.
    const KeyLoop wall{a, b, {b.vertex, 0}, {a.vertex, 0}};
    // With distance 1 the loop a, b, b', a' faces -y, away from the rectangle. With distance -1
    // the copies lie below and the same order would face +y, so the wall is stored reversed. The
    // comparison is exact, so the starting key matters as well as the direction.
    const KeyLoop expected = distance > 0 ? wall : KeyLoop{wall[3], wall[2], wall[1], wall[0]};
    EXPECT_EQ(planner.new_faces[1].loops, std::vector<KeyLoop>{expected}) << distance;
    EXPECT_EQ(planner.new_faces[1].record, (detail::FaceRecord{})) << distance;
    EXPECT_EQ(planner.planar_walls, (std::vector<size_t>{1, 2, 3, 4})) << distance;
    EXPECT_TRUE(planner.soft_edges.empty()) << distance;
  }
}

TEST(ExtrudeSideWalls, ATwistedWallSplitsAlongItsShorterDiagonalOrFromItsFirstKeyOnATie) {
  struct Case {
    const char* name;
    P3 moved_first;   // the copy of (0, 0, 0)
    P3 moved_second;  // the copy of (2, 0, 0)
    bool across_second;
  };
  // The wall along the first edge has corners q0, q1, q2, q3, where q2 and q3 are the moved
  // copies. In the first case the squared diagonals are 5.25 for q0 to q2 and 5 for q1 to q3, so
  // the cut runs from q1 to q3. In the tie both are 5.25 and the cut starts at q0.
  const PlannerFixture fixture({{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  const VertexKey q0{fixture.Vertex({0, 0, 0}), -1};
  const VertexKey q1{fixture.Vertex({2, 0, 0}), -1};
  const VertexKey q2{q1.vertex, 0};
  const VertexKey q3{q0.vertex, 0};
  for (const Case& c :
       {Case{"second diagonal shorter", {0, 0, 1}, {2, 0.5, 1}, true}, Case{"tie", {0, -0.5, 1}, {2, 0.5, 1}, false}}) {
    ExtrudeFacesPlanner planner = fixture.Solved({0}, 1);
    // The copies are moved after solving and before the walls are built, because the split is
    // chosen from the positions found at that moment. Both stay at their own x, so the walls in
    // the planes x = 0 and x = 2 remain flat and only the first edge's wall is twisted.
    planner.vertex_positions.at(q3) = c.moved_first;
    planner.vertex_positions.at(q2) = c.moved_second;
    planner.BuildSideWalls(planner.faces.at(fixture.faces[0]), 0, false);
    const std::vector<std::vector<KeyLoop>> expected =
        c.across_second ? std::vector<std::vector<KeyLoop>>{{{q1, q2, q3}}, {{q3, q0, q1}}}
                        : std::vector<std::vector<KeyLoop>>{{{q0, q1, q2}}, {{q2, q3, q0}}};
    ASSERT_GE(planner.new_faces.size(), 2u) << c.name;
    EXPECT_EQ(planner.new_faces[0].loops, expected[0]) << c.name;
    EXPECT_EQ(planner.new_faces[1].loops, expected[1]) << c.name;
    // The diagonal is recorded as soft, and neither triangle may be listed in planar_walls, which
    // is kept for walls that are flat as a whole.
    EXPECT_TRUE(planner.soft_edges.contains(c.across_second ? MakeEdgeKey(q1, q3) : MakeEdgeKey(q0, q2))) << c.name;
    EXPECT_TRUE(std::ranges::find(planner.planar_walls, 0u) == planner.planar_walls.end()) << c.name;
    EXPECT_TRUE(std::ranges::find(planner.planar_walls, 1u) == planner.planar_walls.end()) << c.name;
  }
}

}  // namespace
}  // namespace model::test::extrusion
