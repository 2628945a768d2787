/*
 * Drives the line tool with clicks, drags, typed text and keys, then reads the edges, faces and
 * undo history of the fixture's model. A first click sets a start point; a second click or an
 * entered value commits an edge, whose end becomes the next start. The chain ends when a face
 * closes, on cancel, or after an undo. Tests tell a waiting tool from a chaining one by its status
 * message.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/Vertex.h"
#include "tools/LineTool.h"

namespace tools::test {
namespace {

// Box message expected when typed text opens like a point but cannot be read as one.
constexpr std::string_view kPointFormat =
    "Enter a point as [x, y, z] on the drawing axes or <dx, dy, dz> from the start point.";

class LineToolTest : public DrawingToolFixture {
 protected:
  // Whether some edge joins the two points (either way round).
  bool HasEdge(const P3& a, const P3& b) const {
    for (const model::Edge& edge : Edges()) {
      const P3 start = edge.GetStart().GetPosition();
      const P3 end = edge.GetEnd().GetPosition();
      if ((cgmath::Distance(start, a) < 1e-6 && cgmath::Distance(end, b) < 1e-6) ||
          (cgmath::Distance(start, b) < 1e-6 && cgmath::Distance(end, a) < 1e-6)) {
        return true;
      }
    }
    return false;
  }

  LineTool tool;
};

TEST_F(LineToolTest, TwoClicksAddOneEdgeInOneStepAndTheEndStartsTheNext) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  EXPECT_TRUE(Edges().empty());
  const ToolResult second = Click(tool, P3{3, 0, 0});
  ExpectConsumed(second);
  EXPECT_TRUE(second->changes.has_value());
  EXPECT_TRUE(HasEdge({0, 0, 0}, {3, 0, 0}));
  EXPECT_EQ(model->GetUndoName(), "Draw line");
  EXPECT_EQ(model->GetUndoCount(), 1u);

  // One click is enough here, because the edge starts at (3, 0, 0), where the last one ended. It
  // is a second undo step, so edges can be undone one at a time.
  ExpectConsumed(Click(tool, P3{3, 2, 0}));
  EXPECT_TRUE(HasEdge({3, 0, 0}, {3, 2, 0}));
  EXPECT_EQ(model->GetUndoCount(), 2u);
  EXPECT_EQ(tool.Status().message, "Click the end point.");
}

TEST_F(LineToolTest, ADragPlacesNoPoint) {
  ToolContext context = Context();
  ExpectConsumed(tool.OnLeftButtonDown(context, 0, Screen({0, 0, 0})));
  ExpectConsumed(tool.OnPointerMove(context, 0, Screen({2, 0, 0})));
  ExpectConsumed(tool.OnLeftButtonUp(context, 0, Screen({2, 0, 0})));
  EXPECT_EQ(tool.Status().message, "Click the start point.");
  // With a start point, a drag adds no edge either.
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  // Press and release are 2 m apart, so this is no click: the start stays at the origin and the
  // tool still asks for the end.
  ExpectConsumed(tool.OnLeftButtonDown(context, 0, Screen({2, 0, 0})));
  ExpectConsumed(tool.OnLeftButtonUp(context, 0, Screen({2, 2, 0})));
  EXPECT_TRUE(Edges().empty());
  EXPECT_EQ(tool.Status().message, "Click the end point.");
}

// The fifth click returns to the first corner. It adds the fourth edge, which closes a 2 by 2 face
// of area 4, and the tool then drops its start point.
TEST_F(LineToolTest, FourClicksRoundASquareCloseAFaceAndEndTheChain) {
  for (const P3& corner : {P3{0, 0, 0}, P3{2, 0, 0}, P3{2, 2, 0}, P3{0, 2, 0}, P3{0, 0, 0}}) {
    ExpectConsumed(Click(tool, corner));
  }
  EXPECT_EQ(Edges().size(), 4u);
  ASSERT_EQ(Faces().size(), 1u);
  EXPECT_NEAR(Faces()[0].GetArea({}), 4, 1e-3);
  EXPECT_EQ(tool.Status().message, "Click the start point.");
  // The next click starts a new chain instead of drawing from the square.
  ExpectConsumed(Click(tool, P3{4, 0, 0}));
  // Still four edges: the click at (4, 0, 0) only set a start.
  EXPECT_EQ(Edges().size(), 4u);
}

TEST_F(LineToolTest, ATypedLengthAndEnterAddAnEdgeAlongThePointer) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Move(tool, P3{3, 0, 0}));
  ExpectConsumed(Type(tool, "2m"));
  EXPECT_TRUE(tool.IsTyping());
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedValid);
  // While typing, the pointer no longer steers the direction.
  ExpectConsumed(Move(tool, P3{0, 3, 0}));
  const ToolResult entered = Press(tool, Key::kEnter);
  ExpectConsumed(entered);
  EXPECT_TRUE(entered->changes.has_value());
  EXPECT_TRUE(HasEdge({0, 0, 0}, {2, 0, 0}));
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_EQ(tool.MeasurementValue().find("2"), std::string::npos);
  // The typed end starts the next edge.
  ExpectConsumed(Click(tool, P3{2, 2, 0}));
  EXPECT_TRUE(HasEdge({2, 0, 0}, {2, 2, 0}));
}

TEST_F(LineToolTest, TypedPointsPlaceTheEndOnTheContextAxes) {
  struct Case {
    std::string_view text;
    std::optional<P3> end;
  };
  // The start is (1, 1, 0). Square brackets give a position and angle brackets an offset, so
  // <1,0,0> ends at (2, 1, 0). A blank coordinate keeps the start's value, so [,,5] ends at (1, 1,
  // 5), but a point with all of them blank is invalid.
  const Case cases[] = {
      {"[1,2,0]", P3{1, 2, 0}},
      {"<1,0,0>", P3{2, 1, 0}},
      {"<-1;0;0>", P3{0, 1, 0}},
      {"[,,5]", P3{1, 1, 5}},
      {"[1,2,3,4]", {}},
      {"[]", {}},
      {"[1,2", {}},
      {"[1, x]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new tool for each row keeps the chain of the last row out of this one. The model is
    // shared, so edges pile up and a refused row compares against the count taken just before
    // Enter.
    LineTool line;
    ExpectConsumed(Click(line, P3{1, 1, 0}));
    ExpectConsumed(Type(line, c.text));
    // Copied before Enter, because a successful entry ends the typing and with it the typed state.
    const MeasurementBox box = line.MeasurementState();
    const size_t edges = Edges().size();
    ExpectConsumed(Press(line, Key::kEnter));
    if (c.end) {
      EXPECT_EQ(box.state, MeasurementBox::State::kTypedValid);
      EXPECT_TRUE(HasEdge({1, 1, 0}, *c.end));
    } else {
      EXPECT_EQ(box.state, MeasurementBox::State::kTypedInvalid);
      EXPECT_EQ(box.message, kPointFormat);
      EXPECT_EQ(Edges().size(), edges);
    }
  }
}

TEST_F(LineToolTest, ATypedPointOnTheStartIsRefused) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // A zero offset is well formed, but the edge would have no length, so it gets its own message
  // instead of the format hint.
  ExpectConsumed(Type(tool, "<0,0,0>"));
  EXPECT_EQ(tool.MeasurementState().message, "Enter a point away from the start point.");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(Edges().empty());
}

TEST_F(LineToolTest, ALengthNeedsADirectionFirst) {
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  // The pointer has not left the start point, so the length has no direction. The tool takes the
  // character, yet drops it and shows an error.
  ExpectConsumed(Type(tool, "2"));
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "Move the pointer to indicate a direction before typing a length.");
  // Without a start point characters are not taken at all.
  LineTool idle;
  ToolContext context = Context();
  EXPECT_FALSE(idle.OnCharacter(context, '2')->consumed);
}

TEST_F(LineToolTest, AHeldEnterAddsOneSegment) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Move(tool, P3{3, 0, 0}));
  ExpectConsumed(Type(tool, "1"));
  ExpectConsumed(Press(tool, Key::kEnter));
  ExpectConsumed(Type(tool, "1"));
  ToolContext context = Context();
  // The true argument marks a key that repeats while held. A second length has been typed by now,
  // and the repeat is consumed without committing it.
  ExpectConsumed(tool.OnKeyDown(context, Key::kEnter, true, 0));
  EXPECT_EQ(Edges().size(), 1u);
}

TEST_F(LineToolTest, AnUndoEndsTheChain) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  ASSERT_TRUE(model->Undo().has_value());
  // The view answers picks from its own queries, which must be rebuilt after the model changes
  // outside the tool.
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  // The old end at (2, 0, 0) went with the undone edge, so this click sets a new start instead of
  // drawing from it.
  ExpectConsumed(Click(tool, P3{2, 2, 0}));
  EXPECT_TRUE(Edges().empty());
  EXPECT_EQ(tool.Status().message, "Click the end point.");
}

TEST_F(LineToolTest, EscapeKeepsTheEdgesAndEndsTheChain) {
  ExpectConsumed(Click(tool, P3{0, 0, 0}));
  ExpectConsumed(Click(tool, P3{2, 0, 0}));
  Cancel(tool);
  EXPECT_EQ(tool.Status().message, "Click the start point.");
  EXPECT_EQ(Edges().size(), 1u);
}

}  // namespace
}  // namespace tools::test
