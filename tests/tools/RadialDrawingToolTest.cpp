/*
 * Drives the circle and polygon tools with clicks, keys and typed text, then checks the edges,
 * faces and undo entries left in the model. The first click sets the centre and the second sets
 * the radius and draws, after which the tool waits for a new centre. Typed text is judged by the
 * measurement box as it stands and takes effect on Enter. A tool keeps its side count from one
 * shape to the next, so a test that needs the default count makes its own tool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/Vertex.h"
#include "tools/RadialDrawingTool.h"

namespace tools::test {
namespace {

class RadialDrawingToolTest : public DrawingToolFixture {
 protected:
  // Looks at the start of each edge only, which covers every corner of a closed loop whose edges
  // run head to tail.
  bool HasVertexAt(const P3& point, double tolerance) const {
    for (const model::Edge& edge : Edges()) {
      if (cgmath::Distance(edge.GetStart().GetPosition(), point) < tolerance) return true;
    }
    return false;
  }

  CircleTool circle;
  PolygonTool polygon;
};

TEST_F(RadialDrawingToolTest, TwoClicksDrawA24EdgeCircleInOneStep) {
  ExpectConsumed(Click(circle, P3{2, 2, 0}));
  EXPECT_EQ(circle.Status().message, "Click to set the radius.");
  // The pointer is 1.5 along green from the centre, yet the vertex looked for below is at 2 + 1.5
  // = 3.5 along red.
  const ToolResult drawn = Click(circle, P3{2, 3.5, 0});
  ExpectConsumed(drawn);
  EXPECT_TRUE(drawn->changes.has_value());
  EXPECT_EQ(Edges().size(), 24u);
  // The 24 edges are plain ones that belong to no curve.
  for (const model::Edge& edge : Edges()) EXPECT_FALSE(edge.GetCurve().has_value());
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_EQ(model->GetUndoName(), "Draw circle");
  EXPECT_EQ(model->GetUndoCount(), 1u);
  // The first vertex lies on red from the centre, whichever way the pointer pointed; the tool starts over.
  EXPECT_TRUE(HasVertexAt({3.5, 2, 0}, 1e-3));
  EXPECT_EQ(circle.Status().message, "Click the circle center.");
}

TEST_F(RadialDrawingToolTest, APolygonPointsAVertexAtTheClick) {
  ExpectConsumed(Click(polygon, P3{2, 2, 0}));
  // This radius runs diagonally, so a first vertex laid on red, as the circle does it, would miss
  // the point checked below.
  ExpectConsumed(Click(polygon, P3{3, 3, 0}));
  EXPECT_EQ(Edges().size(), 6u);
  EXPECT_EQ(model->GetUndoName(), "Draw polygon");
  EXPECT_TRUE(HasVertexAt({3, 3, 0}, 1e-3));
}

TEST_F(RadialDrawingToolTest, PlusAndMinusChangeTheSidesWithinBounds) {
  // The key's own character arrives between its press and release and is swallowed rather than typed.
  ToolContext context = Context();
  // The polygon starts with 6 sides, so one press gives 7.
  ExpectConsumed(polygon.OnKeyDown(context, Key::kPlus, false, 0));
  EXPECT_EQ(polygon.SegmentCount(), 7);
  ExpectConsumed(Type(polygon, "+"));
  EXPECT_FALSE(polygon.IsTyping());
  ASSERT_TRUE(polygon.OnKeyUp(context, Key::kPlus, 0).has_value());
  // Four presses take 7 down to 3. The other six are still consumed but change nothing, so the
  // lower bound holds without passing the key on.
  for (int i = 0; i < 10; ++i) ExpectConsumed(Press(polygon, Key::kMinus));
  EXPECT_EQ(polygon.SegmentCount(), 3);
  // From 3 it takes 357 presses to reach 360. The remaining 43 are consumed at the upper bound
  // without effect.
  for (int i = 0; i < 400; ++i) ExpectConsumed(Press(polygon, Key::kPlus, i > 0));
  EXPECT_EQ(polygon.SegmentCount(), 360);
  // The circle keeps its 24 segments and leaves the keys alone.
  EXPECT_FALSE(circle.OnKeyDown(context, Key::kPlus, false, 0)->consumed);
  EXPECT_EQ(circle.SegmentCount(), 24);
}

TEST_F(RadialDrawingToolTest, ATypedSideCountAppliesOnEnter) {
  struct Case {
    std::string_view text;
    int32_t sides;
    MeasurementBox::State state;
    std::string_view message;
  };
  // A count of 6 in a row means the polygon's default was left alone. A plain "5" is valid text
  // but sets no sides, while "2s" and "400s" are out of range and leave the default in place.
  const Case cases[] = {
      {"5s", 5, MeasurementBox::State::kTypedValid, "→ 5 sides"},
      {"12S", 12, MeasurementBox::State::kTypedValid, "→ 12 sides"},
      {"2s", 6, MeasurementBox::State::kTypedInvalid, "Sides must be 3 to 360"},
      {"400s", 6, MeasurementBox::State::kTypedInvalid, "Sides must be 3 to 360"},
      {"5", 6, MeasurementBox::State::kTypedValid, "Add s to set sides"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new tool for each row keeps a count applied by one row from reaching the next.
    PolygonTool tool;
    ExpectConsumed(Type(tool, c.text));
    const MeasurementBox box = tool.MeasurementState();
    EXPECT_EQ(box.state, c.state);
    EXPECT_EQ(box.message, c.message);
    // Enter applies a count; a plain number has no centre to draw around.
    EXPECT_EQ(Press(tool, Key::kEnter)->consumed, c.text.back() == 's' || c.text.back() == 'S');
    EXPECT_EQ(tool.SegmentCount(), c.sides);
    // Six sides stands for "nothing was applied", in which case the text stays open. A row that
    // applied a count of exactly 6 would break this check.
    EXPECT_EQ(tool.IsTyping(), c.sides == 6);
  }
}

TEST_F(RadialDrawingToolTest, ASidesCountKeepsThroughCommitsAndTheLockEndsWithEscape) {
  // The count is set before there is a centre, so it has to last through both clicks of the
  // drawing that follows.
  ExpectConsumed(Type(polygon, "5s"));
  ExpectConsumed(Press(polygon, Key::kEnter));
  ExpectConsumed(Click(polygon, P3{2, 2, 0}));
  ExpectConsumed(Click(polygon, P3{3, 2, 0}));
  EXPECT_EQ(Edges().size(), 5u);
  EXPECT_EQ(polygon.SegmentCount(), 5);
  ExpectConsumed(Press(polygon, Key::kUp));
  EXPECT_EQ(polygon.Status().toggles[0].label, "Blue lock");
  // Cancel drops the axis lock but not the side count, which the two checks below tell apart.
  Cancel(polygon);
  EXPECT_EQ(polygon.Status().toggles[0].label, "");
  EXPECT_EQ(polygon.SegmentCount(), 5);
}

TEST_F(RadialDrawingToolTest, ATypedRadiusDrawsAlongThePointerOfWhenTypingBegan) {
  ExpectConsumed(Click(polygon, P3{2, 2, 0}));
  ExpectConsumed(Move(polygon, P3{2, 3, 0}));
  ExpectConsumed(Type(polygon, "2m"));
  // The pointer moves to red after typing began along green. The typed 2 m must still run along
  // green, from (2, 2) to (2, 4); following the new pointer would put the vertex at (4, 2).
  ExpectConsumed(Move(polygon, P3{3, 2, 0}));
  const ToolResult drawn = Press(polygon, Key::kEnter);
  ExpectConsumed(drawn);
  EXPECT_TRUE(drawn->changes.has_value());
  EXPECT_EQ(Edges().size(), 6u);
  EXPECT_TRUE(HasVertexAt({2, 4, 0}, 1e-9));
}

TEST_F(RadialDrawingToolTest, TheCircleTakesCharactersOnlyOnceItHasACentre) {
  ToolContext context = Context();
  // With no centre there is no radius to type, and unlike the polygon the circle takes no side
  // count, so the character is left for others.
  EXPECT_FALSE(circle.OnCharacter(context, '2')->consumed);
  ExpectConsumed(Click(circle, P3{2, 2, 0}));
  ExpectConsumed(Move(circle, P3{3, 2, 0}));
  // A lone minus sign opens the typed text even though it is no length yet. The box then reports
  // it as invalid.
  ExpectConsumed(Type(circle, "-"));
  EXPECT_TRUE(circle.IsTyping());
  EXPECT_EQ(circle.MeasurementState().message, "Not a positive length");
}

// Characters typed before the pointer was ever over the view leave the pointer point unsolved: the click that
// follows is used but places no centre.
TEST_F(RadialDrawingToolTest, AClickAfterTypingWithoutASolvedPointerPlacesNoCentre) {
  ExpectConsumed(Type(polygon, "3"));
  ToolContext context = Context();
  // Press and release are sent directly, with no pointer move between the typing and the click
  // that could solve the point.
  ExpectConsumed(polygon.OnLeftButtonDown(context, 0, Screen({2, 2, 0})));
  ExpectConsumed(polygon.OnLeftButtonUp(context, 0, Screen({2, 2, 0})));
  EXPECT_EQ(polygon.Status().message, "Click the polygon center.");
  EXPECT_EQ(polygon.Status().current_step, 0u);
  // The text is still a plain number and there is still no centre, so Enter has nothing to draw
  // and is not consumed.
  EXPECT_FALSE(Press(polygon, Key::kEnter)->consumed);
  EXPECT_TRUE(Edges().empty());

  // With a solved pointer from before the typing, the click places the centre there.
  PolygonTool solved;
  ExpectConsumed(Move(solved, P3{2, 2, 0}));
  ExpectConsumed(Type(solved, "3"));
  ExpectConsumed(Click(solved, P3{4, 4, 0}));
  EXPECT_EQ(solved.Status().message, "Click a vertex to set the radius.");
}

}  // namespace
}  // namespace tools::test
