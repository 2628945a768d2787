#include <gtest/gtest.h>

#include "DrawingToolFixture.h"
#include "tools/LineTool.h"
#include "tools/RectangleTool.h"

namespace tools::test {
namespace {

class BoxDrawingTest : public DrawingToolFixture {
 protected:
  // A vertical edge of `height` up from `corner`: a click on the corner, the blue lock, the pointer above and a
  // typed length.
  void RaiseEdge(LineTool& line, const P3& corner, const char* height) {
    ExpectConsumed(Click(line, corner));
    ExpectConsumed(Press(line, Key::kUp));
    EXPECT_EQ(view.GetInferenceLock(), 3);
    ExpectConsumed(Move(line, P3{corner.x, corner.y, corner.z + 1}));
    ExpectConsumed(Type(line, height));
    ExpectConsumed(Press(line, Key::kEnter));
  }
};

TEST_F(BoxDrawingTest, AGroundRectangleAndLinesUnderTheBlueLockCloseAllSixFaces) {
  // From behind on the left, no side drawn earlier hides a corner clicked later.
  view.GetCamera() = camera::Camera::MakeCamera({-6, 12, 10}, {1, 1, 0}, {0, 0, 1}, true, 45);
  RectangleTool rectangle;
  ExpectConsumed(Click(rectangle, P3{0, 0, 0}));
  ExpectConsumed(Move(rectangle, P3{1, 1, 0}));
  ExpectConsumed(Type(rectangle, "2m, 2m"));
  ExpectConsumed(Press(rectangle, Key::kEnter));
  ASSERT_EQ(Faces().size(), 1u);

  LineTool line;
  // Front: up the first corner, across the top, down onto the next corner.
  RaiseEdge(line, {0, 0, 0}, "2m");
  ExpectConsumed(Type(line, "[2,0,2]"));
  ExpectConsumed(Press(line, Key::kEnter));
  ExpectConsumed(Type(line, "[2,0,0]"));
  ExpectConsumed(Press(line, Key::kEnter));
  EXPECT_EQ(Faces().size(), 2u);
  Cancel(line);
  // Right side, then back and left side, then the last top edge closes the back and the lid.
  RaiseEdge(line, {2, 2, 0}, "2m");
  ExpectConsumed(Type(line, "[2,0,2]"));
  ExpectConsumed(Press(line, Key::kEnter));
  Cancel(line);
  RaiseEdge(line, {0, 2, 0}, "2m");
  ExpectConsumed(Type(line, "[0,0,2]"));
  ExpectConsumed(Press(line, Key::kEnter));
  Cancel(line);
  ExpectConsumed(Click(line, P3{0, 2, 2}));
  ExpectConsumed(Type(line, "[2,2,2]"));
  ExpectConsumed(Press(line, Key::kEnter));

  EXPECT_EQ(Edges().size(), 12u);
  ASSERT_EQ(Faces().size(), 6u);
  for (const model::Face& face : Faces()) EXPECT_NEAR(face.GetArea({}), 4, 1e-9);
}

}  // namespace
}  // namespace tools::test
