// Tests of push/pull through the faces that meet the moved face at an edge: a fin leaning over it, an oblique side
// of its own solid, and an inner wall dividing the solid behind it. The faces in the way are cut where the sweep
// meets them, and every result passes the model validator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValidModel.h"
#include "model/Color.h"
#include "pushpull/PushPullFixtures.h"

namespace model {
namespace pushpull_through_faces_test {

using test::P3;
using test::pushpull::BuildMesh;
using test::pushpull::DividedBox;
using test::pushpull::ExpectRefused;
using test::pushpull::ExtrudeCommitted;
using test::pushpull::FaceWithCorners;
using test::pushpull::FindFaceWithCorners;
using test::pushpull::IsClosedOriented;
using test::pushpull::MeshSpec;

// Two floor squares side by side at z = 0, both facing up, and a fin standing on the edge x = 1 between them and
// leaning over the left one: its top edge lies at x = 0.5, z = 1. With `narrow` the fin stands on the middle half
// of the edge only, which splits the edge there.
MeshSpec FloorWithLeaningFin(bool narrow) {
  if (!narrow) {
    return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {0.5, 0, 1}, {0.5, 1, 1}},
            {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}, {{1, 2, 7, 6}}}};
  }
  return {{{0, 0, 0},
           {1, 0, 0},
           {1, 0.25, 0},
           {1, 0.75, 0},
           {1, 1, 0},
           {0, 1, 0},
           {2, 0, 0},
           {2, 1, 0},
           {0.5, 0.25, 1},
           {0.5, 0.75, 1}},
          {{{0, 1, 2, 3, 4, 5}}, {{1, 6, 7, 4, 3, 2}}, {{2, 3, 9, 8}}}};
}

TEST(PushPullThroughFacesTest, AFinLeaningOverThePulledFaceIsCutWhereTheSweepCrossesIt) {
  Model model = BuildMesh(FloorWithLeaningFin(false));
  const Face floor = FaceWithCorners(model, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  auto result = ExtrudeCommitted(model, floor, 0.5);
  ASSERT_TRUE(result.has_value()) << result.error().message;

  // The fin crosses the moved face at x = 0.75: the larger part stays the moved face.
  ASSERT_TRUE(result->face.has_value());
  EXPECT_FALSE(result->cap_removed);
  EXPECT_EQ(result->face->GetId(),
            FaceWithCorners(model, {{0, 0, 0.5}, {0.75, 0, 0.5}, {0.75, 1, 0.5}, {0, 1, 0.5}}).GetId());
  const std::vector<std::vector<P3>> expected{
      {{0.75, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0.75, 1, 0.5}},  // the rest of the moved face
      {{1, 0, 0}, {1, 1, 0}, {0.75, 1, 0.5}, {0.75, 0, 0.5}},      // the fin inside the sweep
      {{0.75, 0, 0.5}, {0.75, 1, 0.5}, {0.5, 1, 1}, {0.5, 0, 1}},  // the fin above it
      {{1, 0, 0}, {1, 0, 0.5}, {0.75, 0, 0.5}},                    // the front wall under the fin
      {{0, 0, 0}, {1, 0, 0}, {0.75, 0, 0.5}, {0, 0, 0.5}},         // the front wall beside it
      {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},                // the right floor, untouched
  };
  for (const std::vector<P3>& corners : expected) {
    EXPECT_TRUE(FindFaceWithCorners(model, corners).has_value()) << "a face at " << corners[1].x;
  }
  EXPECT_FALSE(FindFaceWithCorners(model, {{1, 0, 0}, {1, 1, 0}, {0.5, 1, 1}, {0.5, 0, 1}}).has_value())
      << "the whole fin is gone";
  test::ExpectValidModel(model);
}

TEST(PushPullThroughFacesTest, AFinThatWouldBeCrossedOnlyPartlyIsRefused) {
  Model model = BuildMesh(FloorWithLeaningFin(true));
  const Face floor = FaceWithCorners(model, {{0, 0, 0}, {1, 0, 0}, {1, 0.25, 0}, {1, 0.75, 0}, {1, 1, 0}, {0, 1, 0}});
  // The fin meets the moved face from y = 0.25 to 0.75, a cut that ends inside it.
  ExpectRefused(model, floor, 0.5, "extrusion would partly cross a face meeting it at a junction");
}

// A closed solid of depth 1 whose cross-section widens upward: the bottom runs from x = 0 to 1, the top from 0 to
// 2, so the right side leans out over the bottom.
MeshSpec WideningPrism() {
  return {{{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {2, 1, 1}, {0, 1, 1}},
          {{{0, 4, 5, 1}}, {{3, 2, 6, 7}}, {{0, 1, 2, 3}}, {{4, 7, 6, 5}}, {{0, 3, 7, 4}}, {{1, 5, 6, 2}}}};
}

TEST(PushPullThroughFacesTest, ATopPushedDownThroughAnObliqueSideTrimsTheSolid) {
  Model model = BuildMesh(WideningPrism());
  ASSERT_TRUE(IsClosedOriented(model));
  const Face top = FaceWithCorners(model, {{0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}});
  auto result = ExtrudeCommitted(model, top, -0.5);
  ASSERT_TRUE(result.has_value()) << result.error().message;

  // The side leaning out is cut at the new height, and the top ends where it meets it.
  ASSERT_TRUE(result->face.has_value());
  EXPECT_EQ(result->face->GetId(),
            FaceWithCorners(model, {{0, 0, 0.5}, {1.5, 0, 0.5}, {1.5, 1, 0.5}, {0, 1, 0.5}}).GetId());
  EXPECT_TRUE(FindFaceWithCorners(model, {{1, 0, 0}, {1, 1, 0}, {1.5, 1, 0.5}, {1.5, 0, 0.5}}).has_value());
  EXPECT_TRUE(FindFaceWithCorners(model, {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0.5}, {0, 0, 0.5}}).has_value());
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
  EXPECT_TRUE(IsClosedOriented(model));
  test::ExpectValidModel(model);
}

const std::vector<P3> kLeftBottom{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<P3> kInnerWall{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
const Color kWallColour{0.1f, 0.6f, 0.2f, 1};
const Color kBottomColour{0.7f, 0.2f, 0.1f, 1};

// The divided box with the inner wall and the left bottom painted apart.
Model PaintedDividedBox() {
  Model model = BuildMesh(DividedBox());
  auto operation = model.BeginOperation("Paint");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(FaceWithCorners(model, kInnerWall).Paint(*operation, kWallColour).has_value());
  EXPECT_TRUE(FaceWithCorners(model, kLeftBottom).Paint(*operation, kBottomColour).has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  return model;
}

TEST(PushPullThroughFacesTest, ABottomPushedIntoItsCellCutsTheInnerWallIntoAStripAndTheRest) {
  Model model = PaintedDividedBox();
  // The bottom faces down, so a negative distance moves it up into its cell.
  auto result = ExtrudeCommitted(model, FaceWithCorners(model, kLeftBottom), -0.4);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_TRUE(result->face.has_value());
  EXPECT_EQ(result->face->GetColor(), kBottomColour);
  EXPECT_FALSE(FindFaceWithCorners(model, kInnerWall).has_value());
  for (const std::vector<P3>& piece : {std::vector<P3>{{1, 0, 0}, {1, 1, 0}, {1, 1, 0.4}, {1, 0, 0.4}},
                                       std::vector<P3>{{1, 0, 0.4}, {1, 1, 0.4}, {1, 1, 1}, {1, 0, 1}}}) {
    const std::optional<Face> face = FindFaceWithCorners(model, piece);
    ASSERT_TRUE(face.has_value()) << "a piece of the wall up to " << piece[2].z;
    EXPECT_EQ(face->GetColor(), kWallColour) << "the pieces keep the wall's material";
  }
  test::ExpectValidModel(model);
}

TEST(PushPullThroughFacesTest, ABottomPulledOutOfItsCellLeavesTheInnerWallAndGetsAWallOfItsOwn) {
  Model model = PaintedDividedBox();
  auto result = ExtrudeCommitted(model, FaceWithCorners(model, kLeftBottom), 0.5);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(FindFaceWithCorners(model, kInnerWall).has_value()) << "the wall above stays whole";
  const std::optional<Face> wall = FindFaceWithCorners(model, {{1, 0, 0}, {1, 1, 0}, {1, 1, -0.5}, {1, 0, -0.5}});
  ASSERT_TRUE(wall.has_value());
  EXPECT_EQ(wall->GetColor(), kBottomColour) << "a wall of its own takes the moved face's material";
  test::ExpectValidModel(model);
}

}  // namespace pushpull_through_faces_test
}  // namespace model
