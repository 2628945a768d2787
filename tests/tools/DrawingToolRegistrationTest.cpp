/*
 * Runs the registered drawing tools through the tool manager instead of calling them directly, and
 * checks that each one commits an undo step under its own name. Registration comes first, then
 * selection by kind, then button and move events that the manager passes to the selected tool. The
 * cases share one model, so later shapes are drawn beside earlier ones.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "DrawingToolFixture.h"
#include "tools/ToolCatalog.h"
#include "tools/Tools.h"

namespace tools::test {
namespace {

class DrawingToolRegistrationTest : public DrawingToolFixture {
 protected:
  void SetUp() override {
    // The base builds the model, the edit context and the camera, which Context() and Screen()
    // need before a tool can be selected.
    DrawingToolFixture::SetUp();
    ASSERT_TRUE(RegisterBuiltinTools(tools).has_value());
  }

  // Takes a new context for each event and passes the result through Track, so the view's queries
  // include a committed shape before the next event picks.
  ToolResult Button(bool down, const P3& point) {
    ToolContext context = Context();
    const cgmath::Point2<float> pixel = Screen(point);
    return Track(down ? tools.OnButtonDown(context, 0, 0, pixel) : tools.OnButtonUp(context, 0, 0, pixel));
  }

  Tools tools;
};

TEST_F(DrawingToolRegistrationTest, EachDrawingToolDrawsThroughTheManager) {
  struct Case {
    ToolKind kind;
    std::string_view step;
  };
  const Case cases[] = {
      {ToolKind::kLine, "Draw line"},         {ToolKind::kRectangle, "Draw rectangle"},
      {ToolKind::kCircle, "Draw circle"},     {ToolKind::kPolygon, "Draw polygon"},
      {ToolKind::kFreehand, "Draw freehand"},
  };
  double x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ToolContext context = Context();
    ASSERT_TRUE(tools.Select(context, c.kind).has_value());
    const P3 first{x, 0, 0};
    const P3 second{x + 1, 1, 0};
    // Freehand draws in one press, drag and release, so it needs a move between its two points.
    // The others take a full click at each point.
    if (c.kind == ToolKind::kFreehand) {
      ExpectConsumed(Button(true, first));
      ToolContext move_context = Context();
      ExpectConsumed(tools.OnPointerMove(move_context, 0, Screen({x + 0.5, 0.2, 0})));
      ExpectConsumed(Button(false, second));
    } else {
      for (const P3& point : {first, second}) {
        ExpectConsumed(Button(true, point));
        ExpectConsumed(Button(false, point));
      }
    }
    EXPECT_EQ(model->GetUndoName(), c.step);
    // The cases start at x = 0, 1.5, 3, 4.5 and 6, so no two share a first point.
    x += 1.5;
  }
}

}  // namespace
}  // namespace tools::test
