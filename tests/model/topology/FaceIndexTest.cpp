// Tests of the per-context face index: its queries, its slots, and that it follows every edit as a fresh build would.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "HealingTestSupport.h"
#include "TestModel.h"
#include "core/detail/FaceIndex.h"
#include "core/detail/FaceLoops.h"

namespace model::test {
namespace {

using Box = cgmath::BBox3<double>;
using Transform = cgmath::Affine3<double>;
using detail::FaceIndex;
using detail::PolygonSet;

// Writes a counterclockwise square in the plane z = 0. The edge map in WriteMesh lives for one
// call, so two squares placed side by side do not come to share an edge through it.
EntityId WriteSquare(MutationWriter& writer, double x, double y, double side) {
  return WriteMesh(writer, Rectangle(x, y, x + side, y + side), {{{0, 1, 2, 3}}}).faces[0];
}

class FaceIndexTest : public testing::Test {
 protected:
  template <typename Edit>
  void Commit(Edit edit) {
    CommitEdit(model_, "Edit", edit);
  }
  detail::ModelState& State() { return *model_.GetState(); }
  // Asks the state for the index on each call, so a test that reads it after an edit goes through
  // the same accessor that has to notice the edit.
  FaceIndex& Index(uint64_t context = 0) { return State().GetFaceIndex(context); }

  Model model_;
};

TEST_F(FaceIndexTest, ContextWithoutFacesAnswersNothing) {
  // A closed path writes vertices and edges but no face, so the context holds geometry while its
  // index must still count zero faces.
  Commit([](MutationWriter& writer) { WritePath(writer, Rectangle(0, 0, 1, 1), true); });
  const FaceIndex& index = Index();
  EXPECT_EQ(index.FaceCount(), 0u);
  EXPECT_TRUE(index.FindFacesInBox(Box{{-9, -9, -9}, {9, 9, 9}}, {}).empty());
  EXPECT_TRUE(index.FindFacesOverlappingPolygons({}, detail::MakeNormalFrame({}, {0, 0, 1}), {}).empty());
}

TEST_F(FaceIndexTest, BoxQueryGrowsTheBoxBeforeCarryingItIntoTheContext) {
  EntityId face;
  Commit([&](MutationWriter& writer) { face = WriteSquare(writer, 0, 0, 1); });
  struct Case {
    const char* name;
    Box box;
    Transform transform;
    bool found;
  };
  const Transform shift = Transform::Translation({10, 0, 0});
  // The two near misses bracket the growth: a gap of 1.5e-9 is still found and one of 3e-9 is not.
  // The inverted case has its x and y limits swapped (2 down to 0.5) and must still match. The
  // transform moves the box, not the faces: x from -10 to -9.5 shifted by 10 becomes 0 to 0.5, on
  // the face, while 0 to 1 becomes 10 to 11, off it.
  const Case cases[] = {
      {"overlapping", {{0.5, 0.5, -1}, {2, 2, 1}}, {}, true},
      {"touching", {{1, 0, 0}, {2, 1, 0}}, {}, true},
      {"1.5e-9 away", {{1 + 1.5e-9, 0, 0}, {2, 1, 0}}, {}, true},
      {"3e-9 away", {{1 + 3e-9, 0, 0}, {2, 1, 0}}, {}, false},
      {"inverted axes", {{2, 1, 0}, {0.5, 0.5, 0}}, {}, true},
      {"carried onto the face", {{-10, 0, 0}, {-9.5, 0.5, 0}}, shift, true},
      {"carried away from the face", {{0, 0, 0}, {1, 1, 0}}, shift, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Index().FindFacesInBox(c.box, c.transform), c.found ? std::vector{face} : std::vector<EntityId>{});
  }
}

TEST_F(FaceIndexTest, PolygonQueryComparesBoundsInThePolygonsFrame) {
  std::vector<EntityId> faces;
  Commit([&](MutationWriter& writer) {
    for (const double x : {0.0, 2.0, 4.0}) faces.push_back(WriteSquare(writer, x, 0, 1));
  });
  // A frame whose plane is x = 0: its axes are y and z, so the faces' x extents play no part.
  const detail::Plane side = detail::MakeNormalFrame({0, 0, 0}, {1, 0, 0});
  const detail::Plane ground = detail::MakeNormalFrame({0, 0, 0}, {0, 0, 1});
  // Lies inside the second square, whose x runs from 2 to 3, and clear of the squares at 0 to 1
  // and 4 to 5.
  const PolygonSet middle{Rectangle(2.25, 0.25, 2.75, 0.75)};
  struct Case {
    const char* name;
    PolygonSet polygons;
    detail::Plane frame;
    Transform transform;
    std::vector<EntityId> found;
  };
  // Without any point there are no bounds to compare, so both empty cases return every face. Here
  // the transform carries the faces, the reverse of the box query: moved by 2, the first square
  // covers x from 2 to 3 and is hit, while the second has gone to 4 to 5. The last rectangle
  // reaches 1e-9 into each of the first two squares.
  const Case cases[] = {
      {"no polygons", {}, ground, {}, faces},
      {"polygons without points", {{}, {}}, ground, {}, faces},
      {"over the middle face", middle, ground, {}, {faces[1]}},
      {"faces carried two to the right", middle, ground, Transform::Translation({2, 0, 0}), {faces[0]}},
      {"seen from the side", middle, side, {}, faces},
      {"touching two faces", {Rectangle(1 - 1e-9, 0.25, 2 + 1e-9, 0.75)}, ground, {}, {faces[0], faces[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Index().FindFacesOverlappingPolygons(c.polygons, c.frame, c.transform), c.found);
  }
}

TEST_F(FaceIndexTest, AskingForAContextGrowsTheSlotsUpToIt) {
  TestModel test;
  for (int k = 0; k < 5; ++k) test.AddDefinition();
  // Context 1 needs slots 0 and 1, hence a size of 2. Asking for context 5 later extends that to
  // 6.
  test->GetFaceIndex(1);
  ASSERT_EQ(test->face_indices.size(), 2u);
  test->GetFaceIndex(5);
  ASSERT_EQ(test->face_indices.size(), 6u);
  // Slots passed over while growing exist but stay unbuilt, so a slot's presence says nothing
  // about its contents; `valid` does.
  for (const uint64_t context : {2, 3, 4}) EXPECT_FALSE(test->face_indices[context].valid) << context;
  EXPECT_TRUE(test->face_indices[5].valid);
}

// The faces whose loop bounds overlap the grown query box, found by reading every face of the context.
std::vector<EntityId> ScanFacesInBox(const detail::ModelState& state, const Box& query) {
  std::vector<EntityId> found;
  for (const EntityId face : state.contexts[0].faces) {
    const Box bounds = detail::PolygonsBounds(detail::FaceLoopPolygons(state, face, {}));
    // Grows the query by 2e-9 on each side, between the found and the missed gap of the box query
    // test. Results are collected in the order of the context's face list, so the comparison with
    // the index also checks its order.
    if (bounds.Intersects(Box{query.min - cgmath::Vector3<double>{2e-9, 2e-9, 2e-9},
                              query.max + cgmath::Vector3<double>{2e-9, 2e-9, 2e-9}})) {
      found.push_back(face);
    }
  }
  return found;
}

// Takes the generator by reference, so each call probes new places and also shifts the random
// edits that follow it. A failed ASSERT here leaves only this helper, not the test that called it.
void ExpectIndexMatchesFaces(detail::ModelState& state, std::mt19937_64& random) {
  const FaceIndex& index = state.GetFaceIndex(0);
  const detail::MemberIds& faces = state.contexts[0].faces;
  ASSERT_EQ(index.FaceCount(), faces.size());
  for (const EntityId face : faces) EXPECT_EQ(index.PolygonsOf(face), detail::FaceLoopPolygons(state, face, {}));
  // Reaches beyond the area where squares are written, so some probes fall partly or wholly
  // outside the faces.
  std::uniform_real_distribution<double> place(-2.0, 14.0);
  for (int probe = 0; probe < 6; ++probe) {
    const double x = place(random);
    const double y = place(random);
    const Box query{{x, y, -1}, {x + 1.5, y + 1.5, 1}};
    EXPECT_EQ(index.FindFacesInBox(query, {}), ScanFacesInBox(state, query));
  }
}

TEST_F(FaceIndexTest, FollowsEditsUndoRedoAndRollbackAsAFreshBuildWould) {
  std::vector<EntityId> vertices;
  Commit([&](MutationWriter& writer) {
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) WriteSquare(writer, x, y, 1);
    }
  });
  // The fixed seed makes a failing step number reproducible with the same standard library.
  std::mt19937_64 random(5);
  ExpectIndexMatchesFaces(State(), random);

  // Needs a non-empty list: for an empty one, `size() - 1` would wrap around to a huge upper
  // bound.
  auto pick = [&](const detail::MemberIds& ids) {
    return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
  };
  std::uniform_real_distribution<double> place(0.0, 12.0);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // 0 to 2 delete a face, 3 to 5 add one, 6 and 7 move a vertex, 8 redoes and 9 undoes. With 10
    // faces or fewer a delete becomes an add, and an undo or redo that is not possible becomes a
    // vertex move.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind == 9 && model_.CanUndo()) {
      ASSERT_TRUE(model_.Undo().has_value());
    } else if (kind == 8 && model_.CanRedo()) {
      ASSERT_TRUE(model_.Redo().has_value());
    } else {
      auto operation = model_.BeginOperation("Step");
      ASSERT_TRUE(operation.has_value());
      MutationWriter writer(State());
      if (kind < 3 && State().contexts[0].faces.size() > 10) {
        writer.DeleteFaceWithLoops(pick(State().contexts[0].faces));
      } else if (kind < 6) {
        WriteSquare(writer, place(random), place(random), 0.5);
      } else {
        const EntityId vertex = pick(State().contexts[0].vertices);
        // Changes only the vertex record, so the index must notice that a face's outline moved
        // although the face itself was not edited.
        writer.Edit(vertex).payload.Get<detail::VertexRecord>().position = {place(random), place(random), 0.0};
      }
      // Asked in the middle of the edit too, which the rollback of every fifth step then undoes.
      if (step % 3 == 0) ExpectIndexMatchesFaces(State(), random);
      // On steps divisible by 5 the writer and then the operation are destroyed without a commit.
      // Step 15 is also divisible by 3, so there the index is read during an edit that is then
      // taken back.
      if (step % 5 != 0) {
        writer.Finish();
        ASSERT_TRUE(operation->Commit().has_value());
      }
    }
    // Runs after the operation has gone out of scope, so after a rollback the index must no longer
    // show what it held during the edit.
    ExpectIndexMatchesFaces(State(), random);
  }
}

}  // namespace
}  // namespace model::test
