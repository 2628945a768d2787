// Tests of content outlines: plain boxes, turned nested boxes and the camera-facing boxes carried up, and the quick
// check for camera-facing components inside.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuilderShapes.h"
#include "model/ContentOutline.h"
#include "model/ModelBuilder.h"

namespace model::content_outline_test {

using Affine = cgmath::Affine3<double>;
using Box = cgmath::BBox3<double>;

// Four edges around a square, without a face.
void AddEdgeSquare(ModelBuilder& b, const Entities& contents, double side) {
  std::vector<Vertex> corners;
  for (const test::P3& p : test::Square(0, 0, side)) corners.push_back(b.AddVertex(contents, p));
  // The modulo closes the ring: with four corners the edges run 0-1, 1-2, 2-3 and 3-0, so
  // neighbouring edges share a vertex and no corner is added twice.
  for (size_t i = 0; i < corners.size(); ++i) {
    b.AddEdge(contents, corners[i], corners[(i + 1) % corners.size()], std::nullopt, false, false, false);
  }
}

// Adds just the bottom face at z = 0 and the top face at z = 1. The sides are left out because the
// tests read boxes, and these two squares already span (0, 0, 0) to (1, 1, 1).
void AddUnitCube(ModelBuilder& b, const Entities& contents) {
  test::AddPolygonFace(b, contents, {test::Square(0, 0, 1, 0)});
  test::AddPolygonFace(b, contents, {test::Square(0, 0, 1, 1)});
}

// The definitions are the handles the builder gave out before Build, and the tests read the built
// contents through them, so the model is kept beside them. The two placements are kept so that
// expected transforms can be compared exactly instead of being written out again.
struct OutlineModel {
  Model model;
  ComponentDefinition square;
  ComponentDefinition turned;
  ComponentDefinition holds_facing;
  ComponentDefinition holds_group_with_facing;
  Affine facing_placement;
  Affine group_placement;
};

// "square": a unit square of edges. "turned": a group turned 45 degrees about Z holding a unit cube. "holds
// facing": a camera-facing instance of a unit cube. "holds group with facing": a group holding a 2 x 2 square and
// a camera-facing instance of the unit cube.
OutlineModel MakeOutlineModel() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const ComponentDefinition square = b.AddComponentDefinition("square");
  AddEdgeSquare(b, square.GetEntities(), 1);
  const ComponentDefinition cube = b.AddComponentDefinition("cube");
  AddUnitCube(b, cube.GetEntities());
  const ComponentDefinition facing = b.AddComponentDefinition("facing");
  AddUnitCube(b, facing.GetEntities());
  // The flag sits on the definition, not on an instance, so each placement of it counts as
  // camera-facing. "cube" has the same geometry without the flag, which leaves the flag as the one
  // difference between the two.
  b.SetDefinitionFacingCamera(facing, true);

  const ComponentDefinition turned = b.AddComponentDefinition("turned");
  b.AddGroup(turned.GetEntities(), "", cube, Affine::Rotation({0, 0, 0}, {0, 0, 1}, 45), std::nullopt, false);
  const Affine facing_placement = Affine::Translation({3, 0, 0});
  const ComponentDefinition holds_facing = b.AddComponentDefinition("holds facing");
  b.AddComponentInstance(holds_facing.GetEntities(), "", facing, facing_placement, std::nullopt, false);
  const ComponentDefinition group_contents = b.AddComponentDefinition("group contents");
  // The square gives the group edges of its own, next to a facing cube that spans x from 3 to 4. A
  // box that wrongly took in the cube would reach x = 4 and z = 1 instead of ending at x = 2 and z
  // = 0.
  AddEdgeSquare(b, group_contents.GetEntities(), 2);
  b.AddComponentInstance(group_contents.GetEntities(), "", facing, facing_placement, std::nullopt, false);
  const Affine group_placement = Affine::Translation({0, 10, 0});
  const ComponentDefinition holds_group = b.AddComponentDefinition("holds group with facing");
  b.AddGroup(holds_group.GetEntities(), "", group_contents, group_placement, std::nullopt, false);
  for (const ComponentDefinition& placed : {square, turned, holds_facing, holds_group}) {
    b.AddComponentInstance(root, "", placed, Affine(), std::nullopt, false);
  }
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), square, turned, holds_facing, holds_group, facing_placement, group_placement};
}

TEST(ContentOutlineTest, BoxesEdgesAndTurnedNestedContents) {
  const OutlineModel m = MakeOutlineModel();
  ContentOutlineCache cache;
  const ContentOutline& square = GetContentOutline(m.square, cache);
  EXPECT_EQ(square.bounds, Box::FromCorners({0, 0, 0}, {1, 1, 0}));
  EXPECT_TRUE(square.facing_boxes.empty());

  const ContentOutline& turned = GetContentOutline(m.turned, cache);
  ASSERT_TRUE(turned.bounds.has_value());
  // Turning the unit square by 45 degrees about the origin sends (1, 0) to (0.707, 0.707), (0, 1)
  // to (-0.707, 0.707) and (1, 1) to (0, 1.414). Hence x runs between minus and plus the half
  // diagonal, and y from 0 to twice it. These carry rounding from the rotation and get a
  // tolerance; z is unchanged by a turn about Z and is compared exactly.
  const double half_diagonal = std::sqrt(0.5);
  EXPECT_NEAR(turned.bounds->min.x, -half_diagonal, 1e-12);
  EXPECT_NEAR(turned.bounds->max.x, half_diagonal, 1e-12);
  EXPECT_NEAR(turned.bounds->min.y, 0, 1e-12);
  EXPECT_NEAR(turned.bounds->max.y, 2 * half_diagonal, 1e-12);
  EXPECT_EQ(turned.bounds->max.z, 1);
  // Comparing addresses, not values, shows that no second outline was made, and that the reference
  // taken earlier still holds after the outline of "turned" was asked for in between.
  EXPECT_EQ(&GetContentOutline(m.square, cache), &square) << "read from the cache";
}

TEST(ContentOutlineTest, CameraFacingContentsBecomeSeparateBoxesCarriedUpWithTheirPlacement) {
  const OutlineModel m = MakeOutlineModel();
  ContentOutlineCache cache;
  const Box unit = Box::FromCorners({0, 0, 0}, {1, 1, 1});

  const ContentOutline& direct = GetContentOutline(m.holds_facing, cache);
  EXPECT_FALSE(direct.bounds.has_value()) << "the facing geometry stays out of the box";
  ASSERT_EQ(direct.facing_boxes.size(), 1u);
  // The placement is kept beside the box, not applied to it: the box stays in the facing
  // component's own coordinates, from 0 to 1 on each axis, although the instance stands at x = 3.
  EXPECT_EQ(direct.facing_boxes[0].transform, m.facing_placement);
  EXPECT_EQ(direct.facing_boxes[0].box, unit);

  const ContentOutline& nested = GetContentOutline(m.holds_group_with_facing, cache);
  EXPECT_EQ(nested.bounds, Box::FromCorners({0, 10, 0}, {2, 12, 0})) << "only the group's own edges";
  ASSERT_EQ(nested.facing_boxes.size(), 1u);
  // Carrying a box up one level puts the group's placement in front of the instance's, here a
  // shift of (3, 10, 0) in all, and leaves the box itself as it was.
  EXPECT_EQ(nested.facing_boxes[0].transform, m.group_placement.Compose(m.facing_placement));
  EXPECT_EQ(nested.facing_boxes[0].box, unit);
}

TEST(ContentOutlineTest, FacingComponentsAreFoundAtAnyDepthWithoutReadingTheGeometry) {
  const OutlineModel m = MakeOutlineModel();
  EXPECT_FALSE(HoldsFacingComponents(m.square));
  EXPECT_FALSE(HoldsFacingComponents(m.turned)) << "a nested group of plain faces";
  EXPECT_TRUE(HoldsFacingComponents(m.holds_facing));
  // The definition's direct contents are a single group that isn't camera-facing itself, so the
  // answer depends on the search going down into it.
  EXPECT_TRUE(HoldsFacingComponents(m.holds_group_with_facing)) << "one group down";
}

}  // namespace model::content_outline_test
