// Spikes and pass-through existing vertices taken out of the new loops.
#include <gtest/gtest.h>

#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::MakeEdgeKey;
using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

// Moved copies of the first vertex of a two-square row, one group per point, placed by hand: free points for loops.
struct FreePoints {
  FreePoints() : fixture(SquaresInARow(2)), planner(fixture.Planner({0, 1}, 1)) {}

  KeyLoop Loop(const std::vector<P3>& points) {
    KeyLoop loop;
    for (const P3& point : points) {
      // The current map size serves as the group number, and storing the position grows the map,
      // so two points at the same place still get different keys. The spike and repeated-point
      // loops depend on that.
      const VertexKey key{vertex, static_cast<int32_t>(planner.vertex_positions.size())};
      planner.vertex_positions[key] = point;
      loop.push_back(key);
    }
    return loop;
  }

  // The order of these members matters: the planner is built from the fixture, and the vertex is
  // read from the faces the planner has collected, so each one needs those above it.
  PlannerFixture fixture;
  ExtrudeFacesPlanner planner;
  EntityId vertex = planner.faces.begin()->second.loops.front().front().from;
};

void Plan(ExtrudeFacesPlanner& planner, const KeyLoop& loop) {
  planner.new_faces.push_back(NewFace{.loops = {loop}, .record = {}, .reported = false});
}

// Keys are compared, not just positions. With equal arms, points 2 and 4 both lie at (2, 1, 0),
// yet both must remain once the tip between them has gone.
TEST(ExtrudeLoopSimplification, ASpikeLeavesAndItsEdgeStandsForTheLongerArm) {
  struct Case {
    const char* name;
    P3 before_tip;
    P3 after_tip;
    bool towards_previous;
    std::vector<size_t> kept;
  };
  // The top side runs from (3, 1) to (0, 1) with a spike out to (1, 1) and back. A longer way back overshoots the
  // point before the tip, which makes a second spike there.
  for (const Case& c : {Case{"longer previous arm", {3, 1, 0}, {2, 1, 0}, true, {0, 1, 2, 4, 5}},
                        Case{"equal arms", {2, 1, 0}, {2, 1, 0}, true, {0, 1, 2, 4, 5}},
                        Case{"longer next arm", {2, 1, 0}, {2.5, 1, 0}, false, {0, 1, 2, 5}}}) {
    FreePoints f;
    // Index 3 is the tip at x = 1. With neighbours at x = 3 and x = 2 the arms measure 2 and 1, so
    // the previous arm wins; with x = 2 and x = 2.5 they measure 1 and 1.5, so the next arm wins.
    const KeyLoop loop = f.Loop({{0, 0, 0}, {3, 0, 0}, c.before_tip, {1, 1, 0}, c.after_tip, {0, 1, 0}});
    Plan(f.planner, loop);
    f.planner.SimplifyLoops();
    KeyLoop kept;
    for (const size_t index : c.kept) kept.push_back(loop[index]);
    EXPECT_EQ(f.planner.new_faces[0].loops[0], kept) << c.name;
    // In the last case point 4 leaves as well, being the tip of the second spike (2 to 2.5 to 0
    // along x), but the origin recorded for edge 2-4 by the first removal is still in the map. A
    // tie goes to the previous arm.
    EXPECT_EQ(f.planner.edge_origins.at(MakeEdgeKey(loop[2], loop[4])),
              MakeEdgeKey(loop[3], c.towards_previous ? loop[2] : loop[4]))
        << c.name;
  }
}

TEST(ExtrudeLoopSimplification, OnlyBackAndForthMakesASpike) {
  FreePoints f;
  // Straight through, a repeated point, and a degenerate triangle all stay.
  const KeyLoop straight = f.Loop({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
  const KeyLoop repeated = f.Loop({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // The path turns back at x = 2, as a spike does, but this loop has only three keys, all
  // different, and is left alone.
  const KeyLoop triangle = f.Loop({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
  for (const KeyLoop& loop : {straight, repeated, triangle}) Plan(f.planner, loop);
  f.planner.SimplifyLoops();
  EXPECT_EQ(f.planner.new_faces[0].loops[0], straight);
  EXPECT_EQ(f.planner.new_faces[1].loops[0], repeated);
  EXPECT_EQ(f.planner.new_faces[2].loops[0], triangle);
  EXPECT_TRUE(f.planner.edge_origins.empty());
}

TEST(ExtrudeLoopSimplification, ALoopFoldingBackTwiceLosesBothSpikes) {
  FreePoints f;
  // The tips are indices 2 and 6. The second spike ends at the last key, so the point after its
  // foot is found by wrapping round to index 0.
  const KeyLoop loop = f.Loop({{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {1, 1, 0}});
  Plan(f.planner, loop);
  f.planner.SimplifyLoops();
  EXPECT_EQ(f.planner.new_faces[0].loops[0], (KeyLoop{loop[0], loop[1], loop[3], loop[4], loop[5], loop[7]}));
}

// The existing vertices of the row of two squares, by position.
VertexKey Existing(const PlannerFixture& fixture, const P3& at) {
  for (const auto& vertex : fixture.model.GetRootEntities().GetVertices()) {
    // Group -1 marks the vertex itself rather than a moved copy. The positions compare exactly,
    // which works because the row's coordinates are small whole numbers.
    if (vertex.GetPosition() == at) return {vertex.GetId(), -1};
  }
  ADD_FAILURE() << "no vertex there";
  return {};
}

TEST(ExtrudeLoopSimplification, AnExistingVertexPassedStraightThroughLeavesWhenAllItsFacesGo) {
  struct Case {
    const char* name;
    std::vector<size_t> selected;
    P3 detour;
    bool removed;
  };
  for (const Case& c :
       {Case{"between collinear neighbours", {0, 1}, {1, 0, 0}, true},
        Case{"a face of it stays", {0}, {1, 0, 0}, false}, Case{"an outer corner", {0, 1}, {2, 0, 0}, false}}) {
    const PlannerFixture fixture(SquaresInARow(2));
    // With only square 0 selected, square 1 still uses the vertex at (1, 0, 0), and dropping it
    // from the new loop would leave the two boundaries with different vertices.
    ExtrudeFacesPlanner planner = fixture.Planner(c.selected, 1);
    const KeyLoop loop{Existing(fixture, {0, 0, 0}), Existing(fixture, {1, 0, 0}), Existing(fixture, {2, 0, 0}),
                       Existing(fixture, {2, 1, 0}), Existing(fixture, {0, 1, 0})};
    const VertexKey detour = Existing(fixture, c.detour);
    Plan(planner, loop);
    planner.detour_vertices.insert(detour.vertex);
    planner.SimplifyLoops();
    const KeyLoop& after = planner.new_faces[0].loops[0];
    EXPECT_EQ(std::ranges::find(after, detour) == after.end(), c.removed) << c.name;
    if (c.removed) {
      // Both arms have length 1 here, so the merged edge takes the previous one as its origin, the
      // same tie rule as for spikes.
      EXPECT_EQ(planner.edge_origins.at(MakeEdgeKey(loop[0], loop[2])), MakeEdgeKey(detour, loop[0]));
    }
  }
}

TEST(ExtrudeLoopSimplification, TheTipOfASpikeLeavesWithoutChecks) {
  const PlannerFixture fixture(SquaresInARow(2));
  // Square 1 is not selected and has its corner at the tip, so the rule that keeps a vertex while
  // one of its faces stays would hold it here. A spike's tip goes regardless.
  ExtrudeFacesPlanner planner = fixture.Planner({0}, 1);
  const VertexKey base = Existing(fixture, {0, 0, 0});
  const VertexKey tip = Existing(fixture, {2, 1, 0});
  Plan(planner, {base, tip, base});
  planner.detour_vertices.insert(tip.vertex);
  planner.SimplifyLoops();
  // Without the tip the same key stands twice in a row, and the repeat is dropped too, leaving one
  // key.
  EXPECT_EQ(planner.new_faces[0].loops[0], KeyLoop{base});
}

}  // namespace
}  // namespace model::test::extrusion
