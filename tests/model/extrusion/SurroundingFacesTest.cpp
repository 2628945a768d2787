// Surrounding faces rebuilt to detour through the moved copies of the edges they take in.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "PlannerFixtures.h"
#include "core/detail/ModelState.h"

namespace model::test::extrusion {
namespace {

using detail::VertexKey;
using detail::extrusion::KeyLoop;

// These tests check how the faces around a selection are rebuilt once they take in a moved edge,
// using a unit box whose top is selected. A planner from Built or Solved supplies the edges to
// take in through surrounding_faces, and ReshapeSurroundingFaces turns each affected face into a
// new loop of vertex keys. The result goes to the end of new_faces, with its index paired to the
// old face in replaced_faces. Keys with group -1 stand for existing vertices, and other groups for
// moved copies.
struct BoxFixture {
  BoxFixture() : fixture({pushpull::BoxCorners(0, 0, 0, 1, 1, 1), pushpull::BoxFaces()}) {}

  // Corner i of the box (bottom ring 0 to 3, top ring 4 to 7), existing or moved with `group`.
  VertexKey Corner(size_t i, int32_t group = -1) const {
    // The vertex is looked up by position, so these corners must be those of the box built in the
    // constructor.
    return {fixture.Vertex(pushpull::BoxCorners(0, 0, 0, 1, 1, 1)[i]), group};
  }
  EntityId Edge(size_t a, size_t b) const {
    auto& state = *fixture.model.GetState();
    // The two corners must be joined by an edge, since front() on an empty list is undefined.
    return state.EdgesBetween(0, Corner(a).vertex, Corner(b).vertex).front();
  }

  PlannerFixture fixture;
};

TEST(ExtrudeSurroundingFaces, ABoxTopsSidesDetourThroughTheMovedTopEdge) {
  const BoxFixture box;
  ExtrudeFacesPlanner planner = box.fixture.Built({1}, 0.5);
  const size_t moved_faces = planner.new_faces.size();
  planner.ReshapeSurroundingFaces();
  ASSERT_EQ(planner.new_faces.size(), moved_faces + 4);
  ASSERT_EQ(planner.replaced_faces.size(), 4u);
  // The front side runs 0, 1, 5, 4; its top edge 5 -> 4 becomes 5, 5', 4', 4.
  const EntityId front = box.fixture.faces[2];
  // Entries pair an index in new_faces with the id of the face it replaces, so the search goes by
  // the second member.
  const auto entry = std::ranges::find(planner.replaced_faces, front, [](const auto& e) { return e.second; });
  ASSERT_NE(entry, planner.replaced_faces.end());
  const detail::NewFace& reshaped = planner.new_faces[entry->first];
  EXPECT_EQ(reshaped.loops, (std::vector<KeyLoop>{{box.Corner(0), box.Corner(1), box.Corner(5), box.Corner(5, 0),
                                                   box.Corner(4, 0), box.Corner(4)}}));
  EXPECT_FALSE(reshaped.reported);
  detail::FaceRecord record = box.fixture.model.GetState()->entities[front].payload.Get<detail::FaceRecord>();
  // The rebuilt face keeps everything in the old record except its loops, which are held as vertex
  // keys in NewFace until the model is changed.
  record.loops.clear();
  EXPECT_EQ(reshaped.record, record);
  EXPECT_EQ(planner.detour_vertices, (std::set<EntityId>{box.Corner(4).vertex, box.Corner(5).vertex,
                                                         box.Corner(6).vertex, box.Corner(7).vertex}));
}

TEST(ExtrudeSurroundingFaces, AnExistingVertexStaysBetweenTwoVisitsAndAliasesAreFollowed) {
  const BoxFixture box;
  ExtrudeFacesPlanner planner = box.fixture.Solved({1}, 0.5);
  const EntityId front = box.fixture.faces[2];
  // The front side runs 0, 1, 5, 4, and here both 5 to 4 and 4 to 0 are taken in. The detours 5,
  // 5', 4', 4 and 4, 4', 0', 0 join at the existing 4, which must stay although 4' comes on both
  // sides of it. The alias then turns 0' into the copy of group 1.
  planner.surrounding_faces[front] = {{box.Edge(5, 4), 0}, {box.Edge(4, 0), 0}};
  planner.vertex_aliases[box.Corner(0, 0)] = box.Corner(0, 1);
  planner.ReshapeSurroundingFaces();
  ASSERT_EQ(planner.new_faces.size(), 1u);
  EXPECT_EQ(planner.new_faces[0].loops,
            (std::vector<KeyLoop>{{box.Corner(0), box.Corner(1), box.Corner(5), box.Corner(5, 0), box.Corner(4, 0),
                                   box.Corner(4), box.Corner(4, 0), box.Corner(0, 1)}}));
  EXPECT_EQ(planner.replaced_faces, (std::vector<std::pair<size_t, EntityId>>{{0, front}}));
}

}  // namespace
}  // namespace model::test::extrusion
