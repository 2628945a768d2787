// Tests of extruding a face along a direction other than its normal.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ModelOperation.h"
#include "pushpull/PushPullFixtures.h"

namespace model {
namespace pushpull_along_test {

using test::V3;
using test::pushpull::BoxCorners;
using test::pushpull::BoxFaces;
using test::pushpull::BuildMesh;
using test::pushpull::FaceAtHeight;
using test::pushpull::IsClosedOriented;

// Unit square in the z = 0 plane with nothing attached. Its corners run counterclockwise seen from
// above, so its normal points to +z.
Model FreeSquare() {
  return BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
}

// The operation is committed only when the extrusion succeeds. On failure it goes out of scope
// uncommitted when this returns, so a caller can compare the model afterwards with a snapshot
// taken before the call.
std::expected<ExtrusionResult, ModelError> ExtrudeAlongCommitted(Model& model, const Face& face, const V3& direction) {
  auto operation = model.BeginOperation("Extrude");
  EXPECT_TRUE(operation.has_value());
  auto result = face.ExtrudeAlong(model.GetRootEntities(), *operation, direction);
  if (result) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return result;
}

TEST(PushPullAlongTest, FreeSquareSweptIntoClosedSolid) {
  struct Case {
    V3 direction;
    double base_facing;
  };
  // The base has to face away from the swept solid. Sweeping up by z = 1 puts the solid above the
  // square, so the base turns to -1; sweeping down leaves the square's own +1 normal pointing
  // outward.
  for (const Case& c : std::vector<Case>{{{0.5, 0, 1}, -1}, {{0, 0.25, -1}, 1}}) {
    SCOPED_TRACE(c.direction.z);
    Model model = FreeSquare();
    auto result = ExtrudeAlongCommitted(model, model.GetRootEntities().GetFaces().front(), c.direction);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_TRUE(result->face.has_value());
    EXPECT_FALSE(result->cap_removed);
    // The moved face looks along the sweep: normal +z against (0.5, 0, 1) gives 1, and normal -z
    // against (0, 0.25, -1) gives 1 too.
    EXPECT_GT(cgmath::Dot(*result->face->GetNormal(), c.direction), 0.0);
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
    EXPECT_TRUE(FaceAtHeight(model, 0, c.base_facing).has_value());
    EXPECT_TRUE(IsClosedOriented(model));
    test::ExpectValidModel(model);
  }
}

// The top of a box swept straight up: its side faces heal into the box's sides.
TEST(PushPullAlongTest, JoinedFaceSweptOutwardHealsCoplanarSides) {
  Model model = BuildMesh({BoxCorners(0, 0, 0, 1, 1, 1), BoxFaces()});
  // The sweep starts at height 1 and adds 2, so the top ends at 3. Four separate side walls would
  // make ten faces; merged into the old sides they leave six.
  auto result = ExtrudeAlongCommitted(model, *FaceAtHeight(model, 1, 1), {0, 0, 2});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
  EXPECT_TRUE(FaceAtHeight(model, 3, 1).has_value());
  EXPECT_TRUE(IsClosedOriented(model));
  test::ExpectValidModel(model);
}

TEST(PushPullAlongTest, RefusedDirectionsChangeNothing) {
  struct Case {
    std::string name;
    bool box;
    V3 direction;
    std::string message;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The first case needs the box, whose top shares its edges with four sides; the others use the
  // free square with normal +z. The direction (1, 1, 0) has no component along that normal. Too
  // short and infinite lengths share one message.
  const std::vector<Case> cases{
      {"joined face inward",
       true,
       {0, 0, -0.5},
       "A face joined to other faces can only be extruded outward along a direction."},
      {"along its plane", false, {1, 1, 0}, "A face can't be extruded along its own plane."},
      {"too short", false, {0, 0, 1e-10}, "the extrusion distance must not be zero"},
      {"infinite", false, {0, 0, inf}, "the extrusion distance must not be zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = c.box ? BuildMesh({BoxCorners(0, 0, 0, 1, 1, 1), BoxFaces()}) : FreeSquare();
    const Face face = c.box ? *FaceAtHeight(model, 1, 1) : model.GetRootEntities().GetFaces().front();
    // The snapshot precedes the helper's operation, so the final comparison also covers whatever
    // beginning and dropping that operation leaves behind.
    const test::StateSnapshot before = test::Snapshot(*model.GetState());
    auto result = ExtrudeAlongCommitted(model, face, c.direction);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, ModelError::kGeometry);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  }
}

}  // namespace pushpull_along_test
}  // namespace model
