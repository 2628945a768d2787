// Edges of the planned faces cut at the planned vertices that lie inside them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::MakeEdgeKey;
using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// A selected unit square on the ground (face 0) under two unselected faces at height 1 (faces 1 and 2) that share the
// edge from (-1, 0, 1) to (2, 0, 1), running it opposite ways.
const MeshSpec kSquareUnderSheet{
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 1}, {2, 0, 1}, {2, -1, 1}, {-1, -1, 1}, {-1, 2, 1}, {2, 2, 1}},
    {{{0, 1, 2, 3}}, {{4, 5, 6, 7}}, {{5, 4, 8, 9}}}};

struct SplitFixture {
  // The square's copies one unit up, the first moved by `nudge`, planned as one moved face.
  explicit SplitFixture(const V3& nudge = {0, 0, 0}) : fixture(kSquareUnderSheet), planner(fixture.Planner({0}, 1)) {
    for (const auto& edge : planner.faces.at(fixture.faces[0]).loops.front()) {
      const VertexKey key{edge.from, 0};
      planner.vertex_positions[key] =
          planner.KeyPosition({edge.from, -1}) + V3{0, 0, 1} + (copies.empty() ? nudge : V3{});
      copies.push_back(key);
    }
    planner.new_faces.push_back(NewFace{.loops = {copies}, .record = {}, .reported = true});
  }

  VertexKey Existing(const P3& at) const {
    for (const auto& vertex : fixture.model.GetRootEntities().GetVertices()) {
      if (vertex.GetPosition() == at) return {vertex.GetId(), -1};
    }
    ADD_FAILURE() << "no vertex there";
    return {};
  }

  PlannerFixture fixture;
  ExtrudeFacesPlanner planner;
  KeyLoop copies;
};

TEST(ExtrudeEdgeSplitting, TouchedFacesAreRebuiltAndCutInOrderAlongEachEdge) {
  SplitFixture f;
  // A second group's copy of the first corner lands on the same point.
  const VertexKey twin{f.copies[0].vertex, 1};
  f.planner.vertex_positions[twin] = f.planner.vertex_positions.at(f.copies[0]);
  f.planner.new_faces.push_back(NewFace{.loops = {{twin, f.copies[2], f.copies[3]}}, .record = {}, .reported = true});
  f.planner.SplitEdgesAtVertices();

  ASSERT_EQ(f.planner.new_faces.size(), 4u);
  EXPECT_EQ(f.planner.replaced_faces,
            (std::vector<std::pair<size_t, EntityId>>{{2, f.fixture.faces[1]}, {3, f.fixture.faces[2]}}));
  const VertexKey west = f.Existing({-1, 0, 1});
  const VertexKey east = f.Existing({2, 0, 1});
  const auto& [c0, c1] = std::pair{f.copies[0], f.copies[1]};
  // Keys at one point go in by vertex, then group; along the edge they follow its direction in each loop.
  EXPECT_EQ(f.planner.new_faces[2].loops[0],
            (KeyLoop{west, c0, twin, c1, east, f.Existing({2, -1, 1}), f.Existing({-1, -1, 1})}));
  EXPECT_EQ(f.planner.new_faces[3].loops[0],
            (KeyLoop{east, c1, c0, twin, west, f.Existing({-1, 2, 1}), f.Existing({2, 2, 1})}));
  for (const size_t index : {2, 3}) {
    const NewFace& copy = f.planner.new_faces[index];
    EXPECT_FALSE(copy.reported);
    EXPECT_EQ(copy.record.loops.size(), 0u);
  }
  const EdgeKey whole = MakeEdgeKey(west, east);
  for (const auto& [a, b] : {std::pair{west, c0}, {c0, twin}, {twin, c1}, {c1, east}, {c1, c0}}) {
    EXPECT_EQ(f.planner.edge_origins.at(MakeEdgeKey(a, b)), whole);
  }
  // The moved face's own edges hold no planned vertex inside.
  EXPECT_EQ(f.planner.new_faces[0].loops[0], f.copies);
}

TEST(ExtrudeEdgeSplitting, NothingChangesWithoutAVertexInsideAnEdge) {
  struct Case {
    const char* name;
    V3 nudge;
  };
  for (const Case& c :
       {Case{"copies away from every edge", {0.5, 0.5, 0.5}}, Case{"a copy at an edge's end", {-1, 0, 0}},
        Case{"a copy just off the edge's line", {0, 1e-8, 0}}}) {
    SplitFixture f(c.nudge);
    // Keep the second copy off the sheet's edge too.
    f.planner.vertex_positions.at(f.copies[1]) = {1, 0.5, 1};
    const auto before = f.planner.new_faces[0].loops;
    f.planner.SplitEdgesAtVertices();
    EXPECT_EQ(f.planner.new_faces.size(), 1u) << c.name;
    EXPECT_EQ(f.planner.new_faces[0].loops, before) << c.name;
    EXPECT_TRUE(f.planner.replaced_faces.empty()) << c.name;
    EXPECT_TRUE(f.planner.edge_origins.empty()) << c.name;
  }
}

}  // namespace
}  // namespace model::test::extrusion
