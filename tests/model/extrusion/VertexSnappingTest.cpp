// Moved copies snapped onto the existing vertices of unselected faces.
#include <gtest/gtest.h>

#include <vector>

#include "CheckLog.h"
#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::MakeEdgeKey;
using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// A selected unit square on the ground (face 0) and unselected triangles (faces 1 and 2) whose first corners lie at
// (0, 0, 1) and (0, 0, 1 + `second_height`).
MeshSpec SquareUnderTriangles(double second_height) {
  // Raised by one unit, only the square's first corner meets a triangle corner. All other triangle
  // corners have x = -1 or y = -1, away from the square.
  return {{{0, 0, 0},
           {1, 0, 0},
           {1, 1, 0},
           {0, 1, 0},
           {0, 0, 1},
           {-1, 0, 1},
           {-1, -1, 1},
           {0, 0, 1 + second_height},
           {0, -1, 1 + second_height},
           {-1, -1, 1 + second_height}},
          {{{0, 1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}}};
}

// The plan is filled in by hand, without building surfaces or solving positions, so the tests see
// the effect of SnapMovedVertices alone.
struct SnapFixture {
  explicit SnapFixture(double second_height = 0) : fixture(SquareUnderTriangles(second_height)) {}

  // Plans the square's copies one unit up, `nudge` added to the first, as one moved face.
  ExtrudeFacesPlanner Planned(const V3& nudge = {0, 0, 0}) const {
    ExtrudeFacesPlanner planner = fixture.Planner({0}, 1);
    KeyLoop moved;
    for (const auto& edge : planner.faces.at(fixture.faces[0]).loops.front()) {
      const VertexKey key{edge.from, 0};
      // The loop is still empty at the first corner, so the nudge reaches that copy only.
      planner.vertex_positions[key] =
          planner.KeyPosition({edge.from, -1}) + V3{0, 0, 1} + (moved.empty() ? nudge : V3{});
      moved.push_back(key);
    }
    planner.new_faces.push_back(NewFace{.loops = {moved}, .record = {}, .reported = true});
    // This diagonal touches the first corner, the one that snaps, so the tests can see whether
    // soft edges follow the change of key.
    planner.soft_edges.insert(MakeEdgeKey(moved[0], moved[2]));
    return planner;
  }

  EntityId Vertex(const P3& at) const { return fixture.Vertex(at); }

  PlannerFixture fixture;
};

TEST(ExtrudeVertexSnapping, ACopyOnAnUnselectedVertexBecomesThatVertex) {
  const SnapFixture f;
  ExtrudeFacesPlanner planner = f.Planned();
  // This has to be a copy, because snapping rewrites the loop in place and the old keys are needed
  // for the comparison.
  const KeyLoop before = planner.new_faces[0].loops[0];
  planner.SnapMovedVertices();
  const VertexKey target{f.Vertex({0, 0, 1}), -1};
  const KeyLoop& after = planner.new_faces[0].loops[0];
  EXPECT_EQ(after, (KeyLoop{target, before[1], before[2], before[3]}));
  // Both edges at the snapped corner stand for the edges they were.
  EXPECT_EQ(planner.edge_origins, (std::map<EdgeKey, EdgeKey>{
                                      {MakeEdgeKey(target, before[1]), MakeEdgeKey(before[0], before[1])},
                                      {MakeEdgeKey(before[3], target), MakeEdgeKey(before[3], before[0])},
                                  }));
  EXPECT_EQ(planner.soft_edges, std::set<EdgeKey>{MakeEdgeKey(target, before[2])});
  EXPECT_EQ(planner.detour_vertices, std::set<EntityId>{target.vertex});
}

// The two candidates are 1e-10 apart, near enough to compete for the same copy. The vertex of face
// 1 has to be chosen, not that of face 2.
TEST(ExtrudeVertexSnapping, OfTwoCoincidentVerticesTheLowerFaceWins) {
  const SnapFixture f(1e-10);
  ExtrudeFacesPlanner planner = f.Planned();
  planner.SnapMovedVertices();
  EXPECT_EQ(planner.new_faces[0].loops[0][0], (VertexKey{f.Vertex({0, 0, 1}), -1}));
}

TEST(ExtrudeVertexSnapping, NothingChangesWithoutAVertexWithinTheTolerance) {
  struct Case {
    const char* name;
    V3 nudge;
    bool select_triangles;
  };
  // A copy 5e-8 from the vertex is left alone, so the tolerance is smaller than that. In the
  // second case the copy lies exactly on the vertex, but the triangles count as selected and their
  // vertices are no targets.
  for (const Case& c : {Case{"within the query box but too far", {0, 0, 5e-8}, false},
                        Case{"only selected faces there", {0, 0, 0}, true}}) {
    const SnapFixture f;
    ExtrudeFacesPlanner planner = f.Planned(c.nudge);
    if (c.select_triangles) {
      ExtrudeFacesPlanner all = f.fixture.Planner({0, 1, 2}, 1);
      // Only the selection is replaced. The copies, the moved loop and the soft edge planned for
      // the square stay as they were.
      planner.faces = all.faces;
    }
    const auto faces = planner.new_faces[0].loops;
    const auto soft = planner.soft_edges;
    planner.SnapMovedVertices();
    EXPECT_EQ(planner.new_faces[0].loops, faces) << c.name;
    EXPECT_EQ(planner.soft_edges, soft) << c.name;
    EXPECT_TRUE(planner.edge_origins.empty()) << c.name;
    EXPECT_TRUE(planner.detour_vertices.empty()) << c.name;
  }
}

TEST(ExtrudeVertexSnapping, ALoopSnappedOntoOneVertexShrinksToIt) {
  const SnapFixture f;
  ExtrudeFacesPlanner planner = f.Planned();
  // With all four copies at (0, 0, 1), each corner snaps to the same vertex. Repeated neighbours
  // are dropped, leaving one key, and no edge remains that could have an origin.
  for (auto& [key, position] : planner.vertex_positions) position = {0, 0, 1};
  planner.SnapMovedVertices();
  EXPECT_EQ(planner.new_faces[0].loops[0], (KeyLoop{{f.Vertex({0, 0, 1}), -1}}));
  EXPECT_TRUE(planner.edge_origins.empty());
}

TEST(ExtrudeVertexSnappingDeathTest, AMovedCopyWithoutAPositionIsAKernelFault) {
  const SnapFixture f;
  // A planner that hasn't been solved holds no copies, so a key of group 0 has nothing to look up.
  // Group -1 would still work, as it reads the model's own vertex.
  const ExtrudeFacesPlanner planner = f.fixture.Planner({0}, 1);
  // The logging call comes first so that the message reaches stderr, where the death test looks
  // for it. The outer parentheses keep the comma from splitting the statement into two macro
  // arguments.
  EXPECT_DEATH((test::LogChecksToStderr(), (void)planner.KeyPosition({f.Vertex({0, 0, 0}), 0})), "has no position");
}

}  // namespace
}  // namespace model::test::extrusion
