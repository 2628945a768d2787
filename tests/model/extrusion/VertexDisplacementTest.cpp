// Where the vertices of the selected faces move, and the faces that fold back onto each other.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "PlannerFixtures.h"
#include "model/Vertex.h"

namespace model::test::extrusion {
namespace {

using detail::VertexKey;

// Every moved copy's position, by the position of the vertex it copies.
std::vector<std::pair<P3, P3>> Moves(const ExtrudeFacesPlanner& planner) {
  std::vector<std::pair<P3, P3>> moves;
  for (const auto& [key, position] : planner.vertex_positions) {
    // Group -1 reads the existing vertex, giving the position before the move. A vertex copied by
    // two groups appears once for each.
    moves.emplace_back(planner.KeyPosition({key.vertex, -1}), position);
  }
  return moves;
}

// Surfaces must be built before positions are solved, as the planner keeps the state between the
// two calls. A failure is recorded with EXPECT because ASSERT can't be used in a function that
// returns a value. Callers then have to check the optional before using it.
std::optional<ExtrudeFacesPlanner> Solved(const PlannerFixture& fixture, std::vector<size_t> selected, double distance,
                                          bool separate = false) {
  ExtrudeFacesPlanner planner = fixture.Planner(std::move(selected), distance, separate);
  EXPECT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
  const auto solved = planner.SolveVertexPositions();
  EXPECT_TRUE(solved.has_value()) << solved.error().message;
  if (!solved) return std::nullopt;
  return planner;
}

// The name tells the cases apart in the output, since a failure is reported at a line inside this
// helper.
void ExpectNear(const P3& actual, const P3& expected, const char* name) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12) << name;
  EXPECT_NEAR(actual.y, expected.y, 1e-12) << name;
  EXPECT_NEAR(actual.z, expected.z, 1e-12) << name;
}

// The rectangle has no neighbours to hold its corners, so all four move straight along +z or -z.
// With a single group there is no second copy to alias.
TEST(ExtrudeVertexDisplacement, ALoneRectangleMovesAlongItsNormal) {
  const PlannerFixture fixture({{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
  for (const double distance : {1.0, -1.0}) {
    const auto planner = Solved(fixture, {0}, distance);
    ASSERT_TRUE(planner);
    ASSERT_EQ(planner->vertex_positions.size(), 4u);
    for (const auto& [from, to] : Moves(*planner)) ExpectNear(to, from + V3{0, 0, distance}, "rectangle");
    EXPECT_TRUE(planner->vertex_aliases.empty());
  }
}

// Each top corner lies in two side planes and in the moved top plane, and these three fix one
// point. The sides are vertical, so that point is straight above or below the old corner.
TEST(ExtrudeVertexDisplacement, ABoxTopStaysInItsSidePlanes) {
  pushpull::MeshSpec box{pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()};
  const PlannerFixture fixture(box);
  for (const double distance : {0.5, -0.5}) {
    const auto planner = Solved(fixture, {1}, distance);
    ASSERT_TRUE(planner);
    for (const auto& [from, to] : Moves(*planner)) ExpectNear(to, from + V3{0, 0, distance}, "box top");
  }
}

TEST(ExtrudeVertexDisplacement, ABentSheetMovesItsBendToWhereBothOffsetsMeet) {
  const PlannerFixture fixture(BentSheet());
  const auto planner = Solved(fixture, {0, 1}, 0.25);
  ASSERT_TRUE(planner);
  for (const auto& [from, to] : Moves(*planner)) {
    const bool on_bend = from.x == 0 && from.z == 0;
    // One face lies in z = 0 and moves 0.25 along z, the other lies in x = 0 and moves 0.25 along
    // x. A vertex on the bend has to lie in both moved planes, so it gets both offsets and travels
    // about 0.354, more than the distance itself.
    const V3 offset = on_bend ? V3{0.25, 0, 0.25} : from.z == 0 ? V3{0, 0, 0.25} : V3{0.25, 0, 0};
    ExpectNear(to, from + offset, "bent sheet");
  }
}

TEST(ExtrudeVertexDisplacement, FacesFoldedFlatOntoEachOtherAreRefused) {
  // A triangle folded over the square's edge x = 0 onto the square: one group, opposite normals.
  const PlannerFixture fixture(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}}, {{{0, 1, 2, 3}}, {{0, 3, 4}}}});
  ExtrudeFacesPlanner planner = fixture.Planner({0, 1}, 0.1);
  ASSERT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
  // The refusal depends on both faces being in one group, where a shared vertex has a single copy
  // that must suit them both.
  ASSERT_EQ(planner.group_count, 1);
  const auto solved = planner.SolveVertexPositions();
  ASSERT_FALSE(solved.has_value());
  EXPECT_EQ(solved.error().message, "Extrude can't move faces that fold back onto each other.");
  EXPECT_EQ(solved.error().code, ModelError::kGeometry);
}

TEST(ExtrudeVertexDisplacement, AnOverhangingNeighbourHoldsTheEdgeOnlyWhenPushedIntoIt) {
  // The square's edge x = 0 carries an unselected face folded back over the square, rising to z = 0.5 at x = 1.
  const PlannerFixture fixture(
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0.5}, {1, 1, 0.5}}, {{{0, 1, 2, 3}}, {{0, 3, 5, 4}}}});
  struct Case {
    double distance;
    V3 edge_offset;
  };
  // Pushed up by 1, the edge stays in the neighbour's plane, and z = 1 is reached there at x = 2,
  // so the offset is (2, 0, 1). Pushed down, it moves away from the neighbour and goes straight to
  // z = -1. The corners at x = 1 aren't held in either case.
  for (const Case& c : {Case{1, {2, 0, 1}}, Case{-1, {0, 0, -1}}}) {
    const auto planner = Solved(fixture, {0}, c.distance);
    ASSERT_TRUE(planner);
    for (const auto& [from, to] : Moves(*planner)) {
      ExpectNear(to, from + (from.x == 0 ? c.edge_offset : V3{0, 0, c.distance}), "overhang");
    }
  }
}

// The unselected square lies in the same plane as the selected one. That plane is parallel to the
// moved one and never meets it, so holding the shared edge in it would leave no solution.
TEST(ExtrudeVertexDisplacement, AShallowNeighbourContinuingTheSurfaceGivesNoConstraint) {
  const PlannerFixture fixture(SquaresInARow(2));
  for (const double distance : {1.0, -1.0}) {
    const auto planner = Solved(fixture, {0}, distance);
    ASSERT_TRUE(planner);
    for (const auto& [from, to] : Moves(*planner)) ExpectNear(to, from + V3{0, 0, distance}, "continued");
  }
}

// The squares share no edge, so they form two groups whether or not separate groups are asked for.
// Both copies of the shared corner land on (1, 1, 1), and the alias leads from group 1 to group 0,
// so that one point isn't given two vertices. The aliased key still keeps its own position.
TEST(ExtrudeVertexDisplacement, GroupsMeetingAtAVertexShareOrAliasItsCopy) {
  // Two squares meeting only at (1, 1, 0): two groups whose copies of that vertex land on one point.
  const PlannerFixture fixture({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                {{{0, 1, 2, 3}}, {{2, 4, 5, 6}}}});
  const std::vector<Vertex> vertices = fixture.model.GetRootEntities().GetVertices();
  // Exact comparison works because the position was given as whole numbers and this vertex hasn't
  // been moved.
  const auto corner = std::ranges::find_if(vertices, [](const Vertex& v) { return v.GetPosition() == P3{1, 1, 0}; });
  ASSERT_NE(corner, vertices.end());
  const EntityId id = corner->GetId();
  for (const bool separate : {false, true}) {
    const auto planner = Solved(fixture, {0, 1}, 1, separate);
    ASSERT_TRUE(planner);
    ASSERT_EQ(planner->group_count, 2);
    EXPECT_EQ(planner->vertex_aliases.size(), 1u) << separate;
    EXPECT_EQ(planner->vertex_aliases.at(VertexKey{id, 1}), (VertexKey{id, 0})) << separate;
    ExpectNear(planner->vertex_positions.at({id, 1}), {1, 1, 1}, "shared corner");
  }
}

}  // namespace
}  // namespace model::test::extrusion
