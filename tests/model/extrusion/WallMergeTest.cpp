// Flat walls joined into one face: which sets merge, which wall keeps its place, and the ring that stays apart.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// Walls placed by hand: point n is a moved copy of one vertex in group n, so any points can be used.
struct WallFixture {
  WallFixture() : fixture({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}}), planner(fixture.Planner({0}, 1)) {}

  VertexKey Point(int32_t n, const P3& at) {
    const VertexKey key{fixture.Vertex({0, 0, 0}), n};
    planner.vertex_positions[key] = at;
    return key;
  }
  // Point (x, y) of a 4 x 4 grid in the plane z = 0 is number 4 * y + x.
  VertexKey P(int x, int y) { return Point(4 * y + x, {double(x), double(y), 0}); }
  // The unit square at (i, j), facing up unless `down`.
  KeyLoop Square(int i, int j, bool down = false) {
    KeyLoop square{P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1)};
    if (down) std::ranges::reverse(square);
    return square;
  }
  void AddWall(KeyLoop loop, std::optional<EntityId> material = std::nullopt) {
    planner.planar_walls.push_back(planner.new_faces.size());
    NewFace wall{.loops = {std::move(loop)}, .record = {}, .reported = false};
    wall.record.attributes.Set(&detail::FaceAttributes::material, material);
    planner.new_faces.push_back(std::move(wall));
  }

  PlannerFixture fixture;
  ExtrudeFacesPlanner planner;
};

TEST(ExtrudeWallMerge, TwoWallsSharingAnEdgeBecomeOneAroundBoth) {
  WallFixture f;
  f.AddWall(f.Square(0, 0));
  f.AddWall(f.Square(1, 0));
  f.planner.MergeWalls();
  ASSERT_EQ(f.planner.new_faces.size(), 1u);
  // The cycle starts at the smallest key and runs the walls' way round.
  EXPECT_EQ(f.planner.new_faces[0].loops,
            (std::vector<KeyLoop>{{f.P(0, 0), f.P(1, 0), f.P(2, 0), f.P(2, 1), f.P(1, 1), f.P(0, 1)}}));
  EXPECT_TRUE(f.planner.planar_walls.empty());
}

TEST(ExtrudeWallMerge, TheWallOwningTheSmallerFormOfTheSharedEdgeKeepsItsPlace) {
  // The shared edge runs 1 -> 5 in the second wall and 5 -> 1 in the first: the second wall is the root.
  WallFixture f;
  f.AddWall(f.Square(1, 0));
  f.AddWall(f.Square(0, 0));
  f.planner.new_faces.push_back({.loops = {f.Square(3, 3)}, .record = {}, .reported = false});
  f.planner.preview_excluded = {2};
  f.planner.MergeWalls();
  ASSERT_EQ(f.planner.new_faces.size(), 2u);
  EXPECT_EQ(f.planner.new_faces[0].loops.front().size(), 6u);
  EXPECT_EQ(f.planner.preview_excluded, std::set<size_t>{1});
}

TEST(ExtrudeWallMerge, ThreeWallsInARowKeepEveryKeyOfTheirSharedEdges) {
  WallFixture f;
  for (int i = 0; i < 3; ++i) f.AddWall(f.Square(i, 0));
  f.planner.MergeWalls();
  ASSERT_EQ(f.planner.new_faces.size(), 1u);
  EXPECT_EQ(f.planner.new_faces[0].loops.front().size(), 8u);
}

TEST(ExtrudeWallMerge, WallsThatDifferStayApart) {
  struct Case {
    const char* name;
    bool other_material;
    bool second_down;
    double far_side_height;
  };
  for (const Case& c : {Case{"other material", true, false, 0}, Case{"opposite normals", false, true, 0},
                        Case{"bent along the shared edge", false, false, 0.5}}) {
    WallFixture f;
    f.AddWall(f.Square(0, 0));
    const KeyLoop second = f.Square(1, 0, c.second_down);
    f.planner.vertex_positions.at(f.P(2, 0)).z = c.far_side_height;
    f.planner.vertex_positions.at(f.P(2, 1)).z = c.far_side_height;
    f.AddWall(second, c.other_material ? std::optional<EntityId>(f.fixture.faces[0]) : std::nullopt);
    f.planner.MergeWalls();
    EXPECT_EQ(f.planner.new_faces.size(), 2u) << c.name;
  }
}

TEST(ExtrudeWallMerge, FourWallsAroundAHoleStayUnmerged) {
  // Their union is a ring: two boundary cycles, and the walk round one covers only half the boundary edges.
  WallFixture f;
  const std::vector<KeyLoop> walls{
      {f.P(0, 0), f.P(3, 0), f.P(2, 1), f.P(1, 1)},
      {f.P(3, 0), f.P(3, 3), f.P(2, 2), f.P(2, 1)},
      {f.P(3, 3), f.P(0, 3), f.P(1, 2), f.P(2, 2)},
      {f.P(0, 3), f.P(0, 0), f.P(1, 1), f.P(1, 2)},
  };
  for (const KeyLoop& wall : walls) f.AddWall(wall);
  f.planner.MergeWalls();
  ASSERT_EQ(f.planner.new_faces.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f.planner.new_faces[i].loops.front(), walls[i]) << i;
}

}  // namespace
}  // namespace model::test::extrusion
