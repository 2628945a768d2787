/*
 * Rotates a selected group by choosing a centre, a zero direction and an angle, then checks the
 * group's placement and the history. Enter applies a typed angle, and a further one revises that
 * rotation within the same undo entry. In copy mode the group stays in place, and a typed count
 * turns the single copy into an array. Expected placements are worked out about the axis the tool
 * reports, so the checks hold whichever way that axis points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TransformToolFixture.h"
#include "model/Model.h"
#include "tools/RotateTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

class RotateToolTest : public TransformToolFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(edit.selection.SelectOnly(scene.group).has_value()); }

  // Centre at the group's corner, zero direction along red.
  void StartAngle() {
    ExpectConsumed(Click(tool, centre));
    ASSERT_EQ(tool.GetStep(), RotateTool::Step::kReference);
    // From the centre (0, 3) to (2, 3) runs along red, which becomes the zero direction.
    ExpectConsumed(Click(tool, P3{2, 3, 0}));
    ASSERT_EQ(tool.GetStep(), RotateTool::Step::kAngle);
    // The axis may point up or down, so only its size along blue is checked.
    ASSERT_NEAR(std::abs(tool.Axis().z), 1, 1e-9) << "seen from above, the group's face turns about blue";
  }
  // Where the pointer shows `degrees` about the tool's axis.
  cgmath::Point2<float> AtAngle(double degrees) {
    // Turns the zero-direction point itself, so the pixel stays 2 from the centre at any angle.
    return Screen(cgmath::Affine3<double>::Rotation(centre, tool.Axis(), degrees).TransformPoint({2, 3, 0}));
  }
  // The group's red axis is turned by `degrees` about the tool's axis.
  void ExpectTurnedBy(const model::Group& group, double degrees) {
    const V3 expected = cgmath::Affine3<double>::Rotation(centre, tool.Axis(), degrees).TransformVector({1, 0, 0});
    ExpectNear(group.GetTransformation().XAxis(), expected);
  }

  RotateTool tool;
  const P3 centre{0, 3, 0};
};

TEST_F(RotateToolTest, TypedDegreesAndSlopesRotateAndReviseTheSameHistoryEntry) {
  StartAngle();
  // Shows a positive angle before typing, so the typed 45 is taken as positive; the 40 itself is
  // dropped.
  ExpectConsumed(Move(tool, AtAngle(40)));
  ExpectConsumed(Type(tool, "45"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 45.00°");
  const ToolResult rotated = Enter(tool);
  ExpectConsumed(rotated);
  ASSERT_TRUE(rotated->changes.has_value());
  EXPECT_EQ(tool.GetStep(), RotateTool::Step::kFinished);
  ExpectTurnedBy(scene.group, 45);

  // A slope is rise to run, so 1:2 is atan2(1, 2), about 26.57 degrees. It replaces the 45 instead
  // of adding to it, and the entry count stays at one.
  ExpectConsumed(Type(tool, "1:2"));
  ExpectConsumed(Enter(tool));
  const double slope = std::atan2(1.0, 2.0) * 180 / std::numbers::pi;
  EXPECT_NEAR(tool.Angle(), slope, 1e-12);
  ExpectTurnedBy(scene.group, slope);
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Rotate");

  // One undo goes back past both typed values to the starting placement.
  ASSERT_TRUE(scene.model.Undo().has_value());
  EXPECT_EQ(scene.group.GetTransformation(), cgmath::Affine3<double>::Translation({0, 3, 0}));
}

TEST_F(RotateToolTest, ATypedValueContinuesTheDirectionShownWhenTypingBegan) {
  StartAngle();
  ExpectConsumed(Move(tool, AtAngle(-20)));
  EXPECT_NEAR(tool.Angle(), -20, 0.5);
  ExpectConsumed(Type(tool, "30"));
  // The pointer showed about -20, so the typed 30 takes its direction and becomes exactly -30.
  EXPECT_EQ(tool.Angle(), -30);
  ToolContext context = Context();
  tool.Cancel(context, CancelReason::kEscape);
  EXPECT_EQ(scene.model.GetUndoCount(), 0u);
}

TEST_F(RotateToolTest, TypedAnglesThatAreNoNumberAreRefused) {
  StartAngle();
  // Covers doubled signs, trailing letters, a plain number that is too large, a slope with no
  // direction and a slope without its second part.
  for (const std::string_view text : {"++45", "+-45", "45d", "4a", "360001", "0:0", "1:"}) {
    SCOPED_TRACE(text);
    ExpectConsumed(Type(tool, text));
    EXPECT_EQ(tool.MeasurementState().message, "Not an angle or slope");
    ExpectConsumed(Enter(tool));
    EXPECT_EQ(scene.model.GetUndoCount(), 0u);
    // One Backspace for each character empties the text, so the next row starts afresh on the same
    // tool.
    for (size_t i = 0; i < text.size(); ++i) Press(tool, Key::kBackspace);
  }
  // Both signs of a slope count: -1:1 gives -45, while 1:-1 gives 135, where dividing the two
  // would give -45 for both. A leading plus, a trailing space and an exponent are accepted.
  for (const auto& [text, degrees] : {std::pair{"+45 ", 45.0}, {"1e2", 100.0}, {"-1:1", -45.0}, {"1:-1", 135.0}}) {
    SCOPED_TRACE(text);
    Type(tool, text);
    EXPECT_NEAR(tool.Angle(), degrees, 1e-12);
    for (size_t i = 0; i < std::string_view(text).size(); ++i) Press(tool, Key::kBackspace);
  }
}

TEST_F(RotateToolTest, ACountAfterARotateCopyTurnsItIntoAnArrayAtMultiplesOfTheAngle) {
  ExpectConsumed(Press(tool, Key::kCtrl));
  ASSERT_TRUE(tool.IsCopyMode());
  StartAngle();
  ExpectConsumed(Move(tool, AtAngle(20)));
  ExpectConsumed(Type(tool, "30"));
  ExpectConsumed(Enter(tool));
  ASSERT_EQ(Groups().size(), 2u);
  // The count is of copies and leaves out the original, so x3 makes four groups, with the copies
  // at 30, 60 and 90 degrees.
  ExpectConsumed(Type(tool, "x3"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 3 copies");
  const ToolResult arrayed = Enter(tool);
  ExpectConsumed(arrayed);
  ASSERT_TRUE(arrayed->changes.has_value());
  const std::vector<model::Group> groups = Groups();
  ASSERT_EQ(groups.size(), 4u);
  for (int k = 1; k <= 3; ++k) ExpectTurnedBy(groups[k], 30.0 * k);
  EXPECT_EQ(Selected().size(), 3u) << "the copies are selected";
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Rotate Copy");
  // The original is checked separately: copying must leave it unturned.
  ExpectTurnedBy(scene.group, 0);
}

}  // namespace
}  // namespace tools::test
