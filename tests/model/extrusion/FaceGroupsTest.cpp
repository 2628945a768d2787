// Grouping selected faces into sheets and turning every sheet to one side.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "PlannerFixtures.h"

namespace model::test::extrusion {
namespace {

// Follows face_order, not the order of the faces map, so that entry i can be compared with the
// i-th face selected.
std::vector<int32_t> Groups(const ExtrudeFacesPlanner& planner) {
  std::vector<int32_t> groups;
  for (const EntityId face : planner.face_order) groups.push_back(planner.faces.at(face).group);
  return groups;
}

// Read after BuildSurfaces, these are the normals once the groups have been turned. For flat
// squares each is 1 or -1, so one number shows the side.
std::vector<double> NormalZ(const ExtrudeFacesPlanner& planner) {
  std::vector<double> z;
  for (const EntityId face : planner.face_order) z.push_back(planner.faces.at(face).normal.z);
  return z;
}

TEST(ExtrudeFaceGroups, FacesAtAnAngleJoinUnlessSeparate) {
  const PlannerFixture fixture(BentSheet());
  for (const bool separate : {false, true}) {
    ExtrudeFacesPlanner planner = fixture.Planner({0, 1}, 1.0, separate);
    ASSERT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
    // Group numbers are handed out from 0 in face order, so the two separated faces are expected
    // as 0 and 1.
    const std::vector<int32_t> expected = separate ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0, 0};
    EXPECT_EQ(Groups(planner), expected) << separate;
    EXPECT_EQ(planner.group_count, separate ? 2 : 1);
    // An edge counts as shared only inside one group. With separate on, the fold lies between two
    // groups and the list is empty.
    EXPECT_EQ(planner.shared_edges.size(), separate ? 0u : 1u);
    EXPECT_TRUE(planner.reversed_faces.empty());
  }
}

// The middle square faces down, so its normal is opposite to its neighbours'. It must still count
// as coplanar with them, or the row would fall into three groups.
TEST(ExtrudeFaceGroups, SeparateFacesKeepsCoplanarChainsTogetherWhicheverWayTheyFace) {
  const PlannerFixture fixture(SquaresInARow(3, {1}));
  ExtrudeFacesPlanner planner = fixture.Planner({0, 1, 2}, 1.0, true);
  ASSERT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
  EXPECT_EQ(Groups(planner), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(planner.shared_edges.size(), 2u);
  // Two squares face up and one down, so the one in the minority is turned over.
  EXPECT_EQ(planner.reversed_faces, std::set<EntityId>{fixture.faces[1]});
  EXPECT_EQ(NormalZ(planner), (std::vector<double>{1, 1, 1}));
}

TEST(ExtrudeFaceGroups, FacesTouchingAtAVertexMoveApart) {
  // Two squares meeting only at (1, 1, 0).
  const PlannerFixture fixture({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                                {{{0, 1, 2, 3}}, {{2, 4, 5, 6}}}});
  ExtrudeFacesPlanner planner = fixture.Planner({0, 1}, 1.0);
  ASSERT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
  // A common vertex does not join faces, so each square gets a group of its own and the point they
  // share can have one copy per group.
  EXPECT_EQ(Groups(planner), (std::vector<int32_t>{0, 1}));
}

TEST(ExtrudeFaceGroups, AnEdgeOfThreeFacesIsRefusedEvenWhenTheOthersAreUnselected) {
  // Two ground squares and a fin standing on the edge between them.
  MeshSpec spec = SquaresInARow(2);
  // The row of two has six points, so these become 6 and 7. The fin's loop 2, 3, 7, 6 starts with
  // the two ends of the edge between the squares.
  spec.points.push_back({1, 0, 1});
  spec.points.push_back({1, 1, 1});
  spec.faces.push_back({{2, 3, 7, 6}});
  const PlannerFixture fixture(spec);
  // Only one of the three faces at the edge is selected. The refusal therefore has to come from
  // the edge's use in the whole sheet, not from the selection.
  ExtrudeFacesPlanner planner = fixture.Planner({0}, 1.0);
  const auto built = planner.BuildSurfaces(std::nullopt);
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().message, "Extrude can't move faces along an edge shared by more than two faces.");
  EXPECT_EQ(built.error().code, ModelError::kGeometry);
}

TEST(ExtrudeFaceGroups, AStripWithOneTwistCannotBeOriented) {
  const PlannerFixture fixture(TwistedStrip());
  // With all six faces the strip closes on itself with one twist, so turning each face to match
  // the one before it ends in a contradiction at the start.
  ExtrudeFacesPlanner planner = fixture.Planner({0, 1, 2, 3, 4, 5}, 1.0);
  const auto built = planner.BuildSurfaces(std::nullopt);
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().message, "Extrude can't orient the selected faces to one side.");
  // Without its closing pair the strip is an ordinary sheet.
  ExtrudeFacesPlanner open = fixture.Planner({0, 1, 2, 3}, 1.0);
  // Four faces leave the ring open, so no path leads back to the start and the same turning
  // succeeds.
  EXPECT_TRUE(open.BuildSurfaces(std::nullopt).has_value());
  EXPECT_EQ(open.group_count, 1);
}

// Down lists the squares wound to face down, reference is an index into the fixture's faces,
// reversed holds the indices expected to be turned over, and side is the z of the normal they must
// all end with.
struct OrientationCase {
  const char* name;
  int count;
  std::vector<int> down;
  std::optional<size_t> reference;
  std::vector<size_t> reversed;
  double side;
};

TEST(ExtrudeFaceGroups, EachGroupTurnsToOneSide) {
  // With two squares and the first facing down the vote is one to one, so the first face decides:
  // the second is turned and all end at -1. With three, two face up and outvote the first. Naming
  // face 0 as the reference overrides that and turns the other two. Face 3 is the square outside
  // the row, so the vote stands.
  const std::vector<OrientationCase> cases{
      {"the first of two keeps its side", 2, {0}, std::nullopt, {1}, -1},
      {"the two that agree keep theirs", 3, {0}, std::nullopt, {0}, 1},
      {"the reference face wins over the majority", 3, {0}, 0, {1, 2}, -1},
      {"a reference face of no group changes nothing", 3, {0}, 3, {0}, 1},
  };
  for (const OrientationCase& c : cases) {
    // One more square, apart from the row, serves as a reference face outside every group.
    MeshSpec spec = SquaresInARow(c.count, c.down);
    // Taken before the new points are added, since it must be the index of the first of them.
    const int first = static_cast<int>(spec.points.size());
    for (const P3& p : std::vector<P3>{{0, 5, 0}, {1, 5, 0}, {1, 6, 0}, {0, 6, 0}}) spec.points.push_back(p);
    spec.faces.push_back({{first, first + 1, first + 2, first + 3}});
    const PlannerFixture fixture(spec);
    std::vector<size_t> selected;
    // The extra square is left out of the selection, which is what keeps it outside every group.
    for (int i = 0; i < c.count; ++i) selected.push_back(static_cast<size_t>(i));
    ExtrudeFacesPlanner planner = fixture.Planner(selected, 1.0);
    const std::optional<EntityId> reference =
        c.reference ? std::optional(fixture.faces.at(*c.reference)) : std::nullopt;
    ASSERT_TRUE(planner.BuildSurfaces(reference).has_value()) << c.name;
    std::set<EntityId> reversed;
    for (const size_t index : c.reversed) reversed.insert(fixture.faces[index]);
    EXPECT_EQ(planner.reversed_faces, reversed) << c.name;
    EXPECT_EQ(NormalZ(planner), std::vector<double>(static_cast<size_t>(c.count), c.side)) << c.name;
  }
}

TEST(ExtrudeFaceGroups, TurnedFacesAreWalkedBackwards) {
  // One square faces down and one up, so the first keeps its side and the second is the one
  // turned.
  const PlannerFixture fixture(SquaresInARow(2, {0}));
  ExtrudeFacesPlanner planner = fixture.Planner({0, 1}, 1.0);
  ASSERT_TRUE(planner.BuildSurfaces(std::nullopt).has_value());
  const auto& turned = planner.faces.at(fixture.faces[1]);
  const auto walked = planner.OrientedLoops(turned);
  const auto& stored = turned.loops.front();
  ASSERT_EQ(walked.front().size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    // In a loop of four, walked edge 0 is stored edge 3 with its ends swapped, walked edge 1 is
    // stored edge 2, and so on. Both the order and the ends must flip, or consecutive edges would
    // no longer meet.
    const auto& back = stored[stored.size() - 1 - i];
    EXPECT_EQ(walked.front()[i].edge, back.edge);
    EXPECT_EQ(walked.front()[i].from, back.to);
    EXPECT_EQ(walked.front()[i].to, back.from);
  }
  // The face that kept its side is walked from its stored start, so the reversal applies to turned
  // faces alone.
  EXPECT_EQ(planner.OrientedLoops(planner.faces.at(fixture.faces[0])).front().front().from,
            planner.faces.at(fixture.faces[0]).loops.front().front().from);
}

}  // namespace
}  // namespace model::test::extrusion
