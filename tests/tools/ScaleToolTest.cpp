/*
 * Scales a group or a set of faces by dragging a grip or typing a value, then checks the resulting
 * sizes and the history. Each test selects first, since the grips belong to the box around the
 * selection, and then clicks a grip to start scaling. A corner grip scales uniformly until Shift
 * frees the axes, and an edge grip scales along its own axis. In copy mode a count typed
 * afterwards turns the one copy into an array within the same undo entry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TransformToolFixture.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/Vertex.h"
#include "tools/ScaleTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

class ScaleToolTest : public TransformToolFixture {
 protected:
  void SelectGroup() { ASSERT_TRUE(edit.selection.SelectOnly(scene.group).has_value()); }
  // Presses and releases on the grip at box units `grip`, which starts the scale.
  void ChooseGrip(const P3& grip) {
    // This move hands the tool its context before the grips are read.
    Move(tool, Screen({0, 0, 0}));
    const auto& grips = tool.Grips();
    // Grips are compared exactly, in box units where 1 is the maximum side and 0 the middle. On a
    // flat rectangle {1, 1, 0} is therefore a corner and {1, 0, 0} the middle of an edge.
    const auto found = std::ranges::find(grips, grip);
    ASSERT_NE(found, grips.end());
    const cgmath::Point2<float> pixel = Screen(tool.GripPoint(static_cast<size_t>(found - grips.begin())));
    ExpectConsumed(Click(tool, pixel));
    ASSERT_EQ(tool.GetState(), ScaleTool::State::kScaling);
  }
  // The length of the placement's red axis is the scale factor along red, 1 for the unscaled
  // group.
  static double SizeAlongRed(const model::Group& group) { return cgmath::Length(group.GetTransformation().XAxis()); }

  ScaleTool tool;
};

TEST_F(ScaleToolTest, ACornerGripScalesUniformlyAboutTheOppositeCorner) {
  SelectGroup();
  Move(tool, Screen({0, 0, 0}));
  EXPECT_EQ(tool.Grips().size(), 8u) << "a flat rectangle offers its corners and edge midpoints";
  ChooseGrip({1, 1, 0});
  EXPECT_TRUE(tool.Status().toggles[2].on) << "uniform";
  // The opposite corner is at (0, 3) and the grip at (1, 4), so a pointer at (2, 5) is twice as
  // far away and gives a factor of 2.
  ExpectConsumed(Move(tool, Screen({2, 5, 0})));
  const ToolResult scaled = Click(tool, Screen({2, 5, 0}));
  ExpectConsumed(scaled);
  ASSERT_TRUE(scaled->changes.has_value());
  const cgmath::Affine3<double> placement = scene.group.GetTransformation();
  EXPECT_NEAR(placement.XAxis().x, 2, 0.02);
  // The pointer sets the factor only to within 0.02, but uniform scaling must give both axes the
  // same one, so they are compared far more tightly.
  EXPECT_NEAR(placement.YAxis().y, placement.XAxis().x, 1e-12);
  ExpectNear(placement.Translation(), V3{0, 3, 0});  // the opposite corner stays
  EXPECT_EQ(scene.model.GetUndoName(), "Scale");
  EXPECT_EQ(tool.GetState(), ScaleTool::State::kFinished);
}

TEST_F(ScaleToolTest, ATypedSizeOnAnEdgeGripSetsTheLengthAlongItsAxis) {
  SelectGroup();
  ChooseGrip({1, 0, 0});
  // With a unit the value is a length, not a factor. The group is 1 m wide, so 2 m doubles it
  // along red and leaves green at 1.
  ExpectConsumed(Type(tool, "2m"));
  ExpectConsumed(Enter(tool));
  EXPECT_NEAR(SizeAlongRed(scene.group), 2, 1e-12);
  EXPECT_NEAR(cgmath::Length(scene.group.GetTransformation().YAxis()), 1, 1e-12);
}

TEST_F(ScaleToolTest, ShiftAndThreeTypedFactorsScaleABoxPerAxis) {
  auto operation = scene.model.BeginOperation("Box");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(scene.left.Extrude(*operation, 1, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // The view's queries are rebuilt after the commit so that they take in the new box.
  ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  // The extrusion may go up or down, so this keeps the height farthest from zero with its sign: 1
  // or -1.
  double top = 0;
  for (const model::Vertex& vertex : Root().GetVertices()) {
    if (std::abs(vertex.GetPosition().z) > std::abs(top)) top = vertex.GetPosition().z;
  }
  ASSERT_NEAR(std::abs(top), 1, 1e-12);
  std::vector<model::DrawingElement> cube;
  for (const model::Face& face : Root().GetFaces()) {
    const auto bounds = face.GetBounds();
    // Keeps the faces within x up to 1 and y from 0, with a little slack for rounding. The count
    // of six below confirms that these are the box's faces and no others.
    if (bounds && bounds->max.x <= 1 + 1e-9 && bounds->min.y >= -1e-9) cube.push_back(face);
  }
  ASSERT_EQ(cube.size(), 6u);
  ASSERT_TRUE(edit.selection.Apply(cube, SelectionMode::kReplace).has_value());
  // A slanted view, so that grips at different heights fall on different pixels and the click
  // finds the right one.
  view.GetCamera() = camera::Camera::MakeCamera({4, -3, 5}, {0.5, 0.5, 0.5}, {0, 0, 1}, true, 45);

  ChooseGrip({1, 1, 1});  // the corner away from the origin at the box's maximum
  ExpectConsumed(Type(tool, "2,3,4"));
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedInvalid) << "a corner scales uniformly";
  // Five presses for the five characters of "2,3,4", so the same text can be typed again once
  // Shift has ended uniform scaling.
  for (int i = 0; i < 5; ++i) Press(tool, Key::kBackspace);
  ExpectConsumed(Press(tool, Key::kShift));
  ExpectConsumed(Type(tool, "2,3,4"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 2.000, 3.000, 4.000");
  ExpectConsumed(Enter(tool));
  // The unit cube stands on its square, up or down as the face's front says; its near corner stays.
  const double bottom = std::min(0.0, top);
  const P3 expected{2, 3, bottom + 4};
  const auto far = std::ranges::any_of(Root().GetVertices(), [&](const model::Vertex& vertex) {
    return cgmath::Distance(vertex.GetPosition(), expected) < 1e-9;
  });
  EXPECT_TRUE(far) << "the far corner went to twice, three and four times its distance";
}

TEST_F(ScaleToolTest, ACountAfterAScaleCopyMakesCopiesScaledByPowersOfTheFactor) {
  SelectGroup();
  // Turns on copying before a grip is chosen, so the original stays as it is and the scaled group
  // is a second one.
  ExpectConsumed(Press(tool, Key::kAlt));
  ChooseGrip({1, 1, 0});
  ExpectConsumed(Type(tool, "2"));
  ExpectConsumed(Enter(tool));
  ASSERT_EQ(Groups().size(), 2u);
  ExpectConsumed(Type(tool, "x3"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 3 copies");
  const ToolResult arrayed = Enter(tool);
  ExpectConsumed(arrayed);
  ASSERT_TRUE(arrayed->changes.has_value());
  const std::vector<model::Group> groups = Groups();
  ASSERT_EQ(groups.size(), 4u);
  // Each copy scales the one before it, giving 2, 4 and 8, not the multiples 2, 4 and 6. Index 0
  // is left out as the original.
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(SizeAlongRed(groups[k]), std::pow(2.0, k), 1e-12);
  EXPECT_EQ(Selected().size(), 3u);
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Scale Copy");
}

}  // namespace
}  // namespace tools::test
