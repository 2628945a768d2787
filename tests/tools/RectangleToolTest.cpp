/*
 * Draws rectangles by clicks and typed sizes, then checks their edges, face area and undo entries.
 * After the second click the tool stays in an adjusting state, where a typed size replaces the
 * rectangle just drawn within the same undo entry. Between the clicks, a typed size instead grows
 * from the first corner into the quadrant the pointer shows. The keys for centre mode and the
 * plane lock change how later clicks are read until they are toggled back or cancelled.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/Vertex.h"
#include "tools/RectangleTool.h"

namespace tools::test {
namespace {

class RectangleToolTest : public DrawingToolFixture {
 protected:
  // Gives -1 unless there is exactly one face, so a missing or an extra face fails every check for
  // a positive area.
  double FaceArea() const { return Faces().size() == 1 ? Faces()[0].GetArea({}) : -1; }

  RectangleTool tool;
};

TEST_F(RectangleToolTest, TwoClicksDrawAFaceInOneStepAndATypedSizeReplacesIt) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  EXPECT_EQ(tool.Status().message, "Click the opposite corner.");
  const ToolResult drawn = Click(tool, P3{3, 2, 0});
  ExpectConsumed(drawn);
  EXPECT_TRUE(drawn->changes.has_value());
  EXPECT_EQ(Edges().size(), 4u);
  // These corners come from clicks, so the area is held to 1e-3 only. Typed sizes are held to
  // 1e-9.
  EXPECT_NEAR(FaceArea(), 2, 1e-3);
  EXPECT_EQ(model->GetUndoName(), "Draw rectangle");
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(tool.Status().message, "Type a size, or click to start another.");
  EXPECT_EQ(tool.Status().current_step, 2u);

  ExpectConsumed(Type(tool, "4m, 3m"));
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedValid);
  const ToolResult resized = Press(tool, Key::kEnter);
  ExpectConsumed(resized);
  EXPECT_TRUE(resized->changes.has_value());
  EXPECT_EQ(Edges().size(), 4u);
  EXPECT_NEAR(FaceArea(), 12, 1e-9);
  // The count is still one: the new size took the place of the clicked rectangle's entry instead
  // of adding its own.
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(model->GetUndoName(), "Draw rectangle");
  // Still adjusting: another size replaces it again, and one undo removes the rectangle.
  ExpectConsumed(Type(tool, "1m;1m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_NEAR(FaceArea(), 1, 1e-9);
  ASSERT_TRUE(model->Undo().has_value());
  EXPECT_TRUE(Edges().empty());
}

TEST_F(RectangleToolTest, ATypedSizeFollowsTheQuadrantOfThePointer) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // The pointer lies below the corner on both red and green, so a size of 2 by 1 runs to (1 - 2, 1
  // - 1) = (-1, 0).
  ExpectConsumed(Move(tool, P3{0.5, 0.2, 0}));
  ExpectConsumed(Type(tool, "2,1"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_NEAR(FaceArea(), 2, 1e-9);
  // The area would be 2 in any quadrant; only the far corner shows which way the rectangle grew.
  bool reaches_far_corner = false;
  for (const model::Edge& edge : Edges()) {
    for (const P3& end : {edge.GetStart().GetPosition(), edge.GetEnd().GetPosition()}) {
      reaches_far_corner |= cgmath::Distance(end, P3{-1, 0, 0}) < 1e-5;
    }
  }
  EXPECT_TRUE(reaches_far_corner);
}

TEST_F(RectangleToolTest, TheBoxJudgesTypedSizes) {
  struct Case {
    std::string_view text;
    MeasurementBox::State state;
    std::string_view message;
  };
  // A width alone counts as valid with a hint for what to add, so the box shows no error while the
  // text is half typed. Only a part that cannot be read makes it invalid.
  const Case cases[] = {
      {"4m", MeasurementBox::State::kTypedValid, "Add a comma, then the depth"},
      {"4m, x", MeasurementBox::State::kTypedInvalid, "Not a width, depth"},
      {"4m, 3m", MeasurementBox::State::kTypedValid, "→ 4.000 m × 3.000 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RectangleTool rectangle;
    ExpectConsumed(Click(rectangle, P3{1, 1, 0}));
    // The move gives the pointer a quadrant, without which the tool would refuse the text.
    ExpectConsumed(Move(rectangle, P3{2, 2, 0}));
    ExpectConsumed(Type(rectangle, c.text));
    const MeasurementBox box = rectangle.MeasurementState();
    EXPECT_EQ(box.label, "Width, depth");
    EXPECT_EQ(box.value, c.text);
    EXPECT_EQ(box.state, c.state);
    EXPECT_EQ(box.message, c.message);
  }
  // Enter on a text that is no size adds nothing.
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  ExpectConsumed(Move(tool, P3{2, 2, 0}));
  ExpectConsumed(Type(tool, "4m"));
  // The box calls "4m" valid, yet it lacks a depth. Enter is consumed all the same, and nothing is
  // drawn.
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(Edges().empty());
}

TEST_F(RectangleToolTest, TypingWaitsForAQuadrant) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // The move runs along red only, from (1, 1) to (3, 1), so the depth is zero and there is no
  // quadrant. The character is consumed, but typing does not begin and the status turns into an
  // error.
  ExpectConsumed(Move(tool, P3{3, 1, 0}));
  ExpectConsumed(Type(tool, "4"));
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "Move the pointer to indicate a rectangle quadrant before typing width, depth.");
}

TEST_F(RectangleToolTest, CentreModeGrowsBothWays) {
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_EQ(tool.Status().message, "Click the rectangle center.");
  ExpectConsumed(Click(tool, P3{2, 2, 0}));
  ExpectConsumed(Move(tool, P3{3, 2.5, 0}));
  // The pointer is 1 and 0.5 from the centre. Each distance counts on both sides, which gives 2 by
  // 1 and the area of 2 below.
  EXPECT_EQ(tool.MeasurementValue(), "2.000 m, 1.000 m");
  ExpectConsumed(Click(tool, P3{3, 2.5, 0}));
  EXPECT_NEAR(FaceArea(), 2, 1e-3);
  // Ctrl leaves the adjust state; Escape ends centre mode.
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_EQ(tool.Status().message, "Click the rectangle center.");
  // The first press turns centre mode off and the second turns it on again, so Cancel meets it
  // switched on and the checks below show that Cancel ended it.
  ExpectConsumed(Press(tool, Key::kCtrl));
  ExpectConsumed(Press(tool, Key::kCtrl));
  Cancel(tool);
  EXPECT_EQ(tool.Status().message, "Click the first corner.");
  EXPECT_FALSE(tool.Status().toggles[0].on);
}

TEST_F(RectangleToolTest, ArrowsToggleThePlaneLockAndEnterWithoutTextIsLeftAlone) {
  ExpectConsumed(Press(tool, Key::kUp));
  EXPECT_EQ(tool.Status().toggles[1].label, "Blue lock");
  // The same arrow a second time releases the lock, while an arrow for another axis sets that
  // axis.
  ExpectConsumed(Press(tool, Key::kUp));
  EXPECT_EQ(tool.Status().toggles[1].label, "");
  ExpectConsumed(Press(tool, Key::kRight));
  EXPECT_EQ(tool.Status().toggles[1].label, "Red lock");
  Cancel(tool);
  EXPECT_EQ(tool.Status().toggles[1].label, "");

  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  ExpectConsumed(Click(tool, P3{2, 2, 0}));
  ToolContext context = Context();
  // The tool is in its adjusting state but holds no text, so Enter has nothing to apply and is
  // left unconsumed.
  EXPECT_FALSE(tool.OnKeyDown(context, Key::kEnter, false, 0)->consumed);
}

TEST_F(RectangleToolTest, ASnapOffThePlaneStandsTheRectangleUp) {
  // The upright edge offers a point above the ground for the second click to snap to.
  BuildModel([](model::ModelBuilder& builder) {
    const model::Entities root = builder.RootEntities();
    builder.AddEdge(root, builder.AddVertex(root, {3, 0, 0}), builder.AddVertex(root, {3, 0, 2}), std::nullopt, false,
                    false, false);
  });
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{3, 0, 2}));
  ASSERT_EQ(Faces().size(), 1u);
  // The corners (0, 0, 0) and (3, 0, 2) span 3 along red and 2 along blue, so the area is 6 and
  // every edge stays at y = 0.
  EXPECT_NEAR(FaceArea(), 6, 1e-6);
  for (const model::Edge& edge : Edges()) {
    EXPECT_NEAR(edge.GetStart().GetPosition().y, 0, 1e-6);
    EXPECT_NEAR(edge.GetEnd().GetPosition().y, 0, 1e-6);
  }
}

TEST(RectangleSquare, SidesMayDifferByAMillionthOfTheLongerOne) {
  using P3 = cgmath::Point3<double>;
  RectangleTool::Corners square{P3{0, 0, 0}, P3{1, 0, 0}, P3{1, 1, 0}, P3{0, 1, 0}};
  EXPECT_TRUE(RectangleTool::IsSquare(square));
  // Moving corners 2 and 3 together changes the depth alone and keeps the right angles. The sides
  // now differ by 0.9e-6, just under a millionth; the 2e-6 further down is past it.
  square[2].y = square[3].y = 1 + 0.9e-6;
  EXPECT_TRUE(RectangleTool::IsSquare(square));
  square[2].y = square[3].y = 1 + 2e-6;
  EXPECT_FALSE(RectangleTool::IsSquare(square));
}

}  // namespace
}  // namespace tools::test
