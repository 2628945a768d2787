/*
 * Checks how an arrow key locks the extrude direction to an axis in place of the face's own
 * normal. A test builds a model, clicks a face to start a gesture, presses arrow keys, then reads
 * the outcome from the committed vertices or from the tool's status. The same tool serves every
 * model a test builds, so it is deactivated before a gesture on a rebuilt model, or the earlier
 * gesture's phase could carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "ExtrudeToolFixture.h"

namespace tools::test {
namespace {

class ExtrudeAxisTest : public ExtrudeToolFixture {};

TEST_F(ExtrudeAxisTest, UpFollowsBlueAndTheSameKeyAgainReturnsToTheNormal) {
  // A free face sloping up toward the back, its front toward the viewer.
  const std::vector<P3> slope{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}};
  const auto build = [&](model::ModelBuilder& builder) {
    model::test::AddPolygonFace(builder, builder.RootEntities(), {slope});
  };
  // The sides (2, 0, 0) and (0, 2, 1) have the cross product (0, -2, 4), which points the same way
  // as (0, -1, 2).
  const V3 normal = cgmath::Normalized(V3{0, -1, 2});

  BuildModel(build);
  ExpectConsumed(Click(tool, P3{1, 1, 0.5}));
  ExpectConsumed(Press(tool, Key::kUp));
  EXPECT_FALSE(tool.Status().error);
  ExpectConsumed(Type(tool, "1m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoName(), "Extrude");
  EXPECT_EQ(Faces().size(), 6u);
  // Blue lifts a corner straight up by 1, so (2, 2, 1) lands on (2, 2, 2); along the tilted normal
  // it would land near (2, 1.55, 1.89).
  EXPECT_TRUE(HasVertexAt(P3{2, 2, 2}));
  EXPECT_TRUE(HasVertexAt(P3{0, 0, 1}));

  BuildModel(build);
  ToolContext context = Context();
  tool.Deactivate(context);
  ExpectConsumed(Click(tool, P3{1, 1, 0.5}));
  ExpectConsumed(Press(tool, Key::kUp));
  ExpectConsumed(Press(tool, Key::kUp));
  ExpectConsumed(Type(tool, "1m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(HasVertexAt(P3{2, 2, 1} + normal));
  EXPECT_FALSE(HasVertexAt(P3{2, 2, 2}));
}

TEST_F(ExtrudeAxisTest, AnAxisThatCannotMoveTheFaceIsRefusedUntilAnotherKey) {
  struct Case {
    std::string_view name;
    std::vector<P3> face;
    // When set, the face is first pulled 1 m into a box, so that the press lands on a face joined
    // to others.
    bool box;
    Key key;
    P3 pointer;
    std::string_view message;
  };
  // The last case's face is a hair off planar, so that blue leaves its plane while one side stands along blue.
  const Case cases[] = {
      {"red along a ground face",
       model::test::Square(0, 0, 2),
       false,
       Key::kRight,
       {1, 1, 1},
       "A face can't be extruded along its own plane. Press another arrow key."},
      {"blue into a box",
       model::test::Square(0, 0, 2),
       true,
       Key::kUp,
       {1, 1, 0.2},
       "A face joined to other faces can only be extruded outward along an axis."},
      {"blue along a side",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.2}, {0, 1.6e-9, 0.2}},
       false,
       Key::kUp,
       {0.5, 0, 0.5},
       "The face has a side along this axis. Press another arrow key."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildModel(
        [&](model::ModelBuilder& builder) { model::test::AddPolygonFace(builder, builder.RootEntities(), {c.face}); });
    ToolContext context = Context();
    tool.Deactivate(context);
    // The mean of the four corners lies inside the face: (1, 1, 0) for the ground square, about
    // (0.5, 0, 0.1) for the upright one.
    P3 press = cgmath::AsPoint(0.25 * (cgmath::AsVector(c.face[0]) + cgmath::AsVector(c.face[1]) +
                                       cgmath::AsVector(c.face[2]) + cgmath::AsVector(c.face[3])));
    if (c.box) {
      PullWithKernel(Faces().front(), 1);
      press.z = 1;
    }
    // Read after the kernel pull, which edits the model too; the later comparison must cover the
    // tool's gesture alone.
    const uint64_t revision = model->GetRevision();
    ExpectConsumed(Click(tool, press));
    ExpectConsumed(Press(tool, c.key));
    ExpectConsumed(Move(tool, c.pointer));
    EXPECT_TRUE(tool.Status().error);
    EXPECT_EQ(tool.Status().message, c.message);
    ExpectConsumed(Click(tool, c.pointer));
    EXPECT_EQ(model->GetRevision(), revision) << "nothing is committed while refused";
    EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
    // The same key again goes back to the face normal.
    ExpectConsumed(Press(tool, c.key));
    EXPECT_NE(tool.Status().message, c.message);
  }
}

TEST_F(ExtrudeAxisTest, ArrowKeysWaitForAGestureAndTheDownArrowChoosesNoAxis) {
  BuildModel(FreeSquare);
  const ToolResult idle = Press(tool, Key::kUp);
  ASSERT_TRUE(idle.has_value());
  EXPECT_FALSE(idle->consumed);
  ExpectConsumed(Click(tool, P3{1, 1, 0}));
  const ToolResult down = Press(tool, Key::kDown);
  ASSERT_TRUE(down.has_value());
  EXPECT_FALSE(down->consumed);
  // Red lies in the plane of the ground square, so this key is consumed and reported as an error,
  // where Down is passed over.
  ExpectConsumed(Press(tool, Key::kRight));
  EXPECT_TRUE(tool.Status().error);
}

}  // namespace
}  // namespace tools::test
