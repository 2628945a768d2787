// The last checks of a planned extrusion: collapsed, invalid and turned-over new faces, and new faces that run into
// existing geometry or into each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

using detail::NewFace;
using detail::VertexKey;
using detail::extrusion::KeyLoop;

std::string Message(const std::expected<void, ModelError>& result) {
  return result ? "" : result.error().message;
}

// The first failing check's message, or "" when both pass.
std::string Refusal(const ExtrudeFacesPlanner& planner) {
  // The collision check runs only once the face check has passed, so a test that expects a
  // collision message also shows that the faces themselves were accepted.
  const std::string first = Message(planner.CheckNewFaces());
  return first.empty() ? Message(planner.CheckCollisions()) : first;
}

// The tests compare whole messages, so rewording one in the planner means changing it here as
// well.
const std::string kDisappears = "The distance is too large: a face around the extrusion would disappear.";
const std::string kInvalid = "Extrude would make an invalid face; try a smaller distance.";
const std::string kTurnsOver = "The distance is too large: a face around the extrusion would turn inside out.";
const std::string kRunsIntoGeometry = "Extrude would run into other geometry; try a smaller distance.";
const std::string kRunsIntoEachOther = "The extruded faces would run into each other; try a smaller distance.";

TEST(ExtrudeNewFaceChecks, CollapsedAndInvalidLoopsAreRefusedInTheirOrder) {
  const PlannerFixture fixture({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  const auto key = [&](const P3& at) { return VertexKey{fixture.Vertex(at), -1}; };
  const KeyLoop square{key({0, 0, 0}), key({1, 0, 0}), key({1, 1, 0}), key({0, 1, 0})};
  // The second edge, (1, 0) to (0, 1), and the closing edge, (1, 1) to (0, 0), cross at (0.5,
  // 0.5).
  const KeyLoop bow_tie{key({0, 0, 0}), key({1, 0, 0}), key({0, 1, 0}), key({1, 1, 0})};
  const KeyLoop two_keys{key({0, 0, 0}), key({1, 0, 0})};
  struct Case {
    const char* name;
    std::vector<std::vector<KeyLoop>> faces;
    std::string refusal;
  };
  // The last row fixes the order across faces: the bow tie comes first in the list, so its message
  // is reported although the second face has collapsed.
  for (const Case& c :
       {Case{"a square", {{square}}, ""}, Case{"a two-key loop", {{two_keys}}, kDisappears},
        Case{"a two-key hole", {{square, two_keys}}, kDisappears}, Case{"a bow tie", {{bow_tie}}, kInvalid},
        Case{"a bow tie before a two-key loop", {{bow_tie}, {two_keys}}, kInvalid}}) {
    ExtrudeFacesPlanner planner = fixture.Planner({0}, 1);
    // The faces are put in by hand, so the loops reach the check exactly as written, with no
    // rewriting step to shorten or drop them.
    for (const auto& loops : c.faces) planner.new_faces.push_back({.loops = loops, .record = {}, .reported = false});
    EXPECT_EQ(Message(planner.CheckNewFaces()), c.refusal) << c.name;
  }
}

// The box is 1 high and its top moves. At -0.5 the sides shrink to half their height; at -1.5 the
// top would end at z = -0.5, below the bottom, and the sides would face the other way.
TEST(ExtrudeNewFaceChecks, ASurroundingFaceMayShrinkOrGrowButNotTurnOver) {
  const PlannerFixture box({pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()});
  for (const auto& [distance, refusal] :
       {std::pair{0.5, std::string()}, std::pair{-0.5, std::string()}, std::pair{-1.5, kTurnsOver}}) {
    const ExtrudeFacesPlanner planner = box.Rewritten({1}, distance);
    // The four sides are rebuilt at each distance, including the one that is refused: the
    // rewriting steps do not stop a side from turning over, only the check afterwards does.
    EXPECT_EQ(planner.replaced_faces.size(), 4u) << distance;
    EXPECT_EQ(Message(planner.CheckNewFaces()), refusal) << distance;
  }
}

TEST(ExtrudeNewFaceChecks, AFacePushedIntoABoxBesideItRunsIntoIt) {
  // A free square in the plane x = 1 facing the box [2, 3] x [0, 1] x [0, 1].
  MeshSpec mesh{pushpull::BoxCorners(2, 0, 0, 3, 1, 1), pushpull::BoxFaces()};
  for (const P3& p : std::vector<P3>{{1, 0.25, 0.25}, {1, 0.75, 0.25}, {1, 0.75, 0.75}, {1, 0.25, 0.75}}) {
    mesh.points.push_back(p);
  }
  // The box takes points 0 to 7 and faces 0 to 5, so the square uses points 8 to 11 and becomes
  // face 6, the index selected below.
  mesh.faces.push_back({{8, 9, 10, 11}});
  const PlannerFixture fixture(mesh);
  // The distances below are measured along this normal. If it pointed to -x, the square would move
  // away from the box and the refusals would not be tested.
  ASSERT_GT(fixture.model.GetRootEntities().GetFaces().back().GetNormal()->x, 0);
  // Short of the box, landing in its side's plane, and into it.
  for (const auto& [distance, refusal] :
       {std::pair{0.5, std::string()}, std::pair{1.0, kRunsIntoGeometry}, std::pair{1.5, kRunsIntoGeometry}}) {
    // From x = 1 the face lands at x = 1.5, 2 and 2.5. The box begins at x = 2, so merely landing
    // in the plane of its side, within that side's outline, already counts as running into it.
    EXPECT_EQ(Refusal(fixture.Rewritten({6}, distance)), refusal) << distance;
  }
}

TEST(ExtrudeNewFaceChecks, FacesBeingExtrudedOrRebuiltAndFacesTouchingAlongAnEdgeAreNoObstacle) {
  struct Case {
    const char* name;
    MeshSpec mesh;
    std::vector<size_t> selected;
    double distance;
  };
  const std::vector<Case> cases{
      {"a wall standing on an unselected neighbour's edge", SquaresInARow(2), {0}, 1},
      {"a box top pushed, its sides rebuilt", {pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()}, {1}, 1},
      {"a box top pulled in", {pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()}, {1}, -0.5},
      {"two squares of one sheet", SquaresInARow(2), {0, 1}, -1},
  };
  // Each case leaves new faces in contact with old ones. In the first, the wall at x = 1 shares
  // only an edge with square 1; in the box cases, the old sides must not count as obstacles to the
  // faces that replace them.
  for (const Case& c : cases) {
    const PlannerFixture fixture(c.mesh);
    EXPECT_EQ(Refusal(fixture.Rewritten(c.selected, c.distance)), "") << c.name;
  }
}

TEST(ExtrudeNewFaceChecks, FacesExtrudedTowardsEachOtherRunIntoEachOther) {
  // Two unit squares one above the other, facing each other.
  const PlannerFixture fixture(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
       {{{0, 1, 2, 3}}, {{4, 7, 6, 5}}}});
  // Each square moves along its own normal, so the gap of 1 closes twice as fast. At 0.25 they
  // stop at z = 0.25 and z = 0.75; at 0.75 they have passed each other.
  for (const auto& [distance, refusal] : {std::pair{0.25, std::string()}, std::pair{0.75, kRunsIntoEachOther}}) {
    EXPECT_EQ(Refusal(fixture.Rewritten({0, 1}, distance)), refusal) << distance;
  }
}

}  // namespace
}  // namespace model::test::extrusion
