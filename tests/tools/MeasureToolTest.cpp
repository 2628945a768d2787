/*
 * Exercises the measure tool from its first click to a guide or a held distance. What the first
 * click hits decides the mode: an edge or a guide line leads to a parallel guide, a spot away from
 * edges only to a distance. Clicks and typed offsets go through the shared transform fixture, and
 * the results are read from the guides of the root entities and from the undo history.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TransformToolFixture.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "tools/MeasureTool.h"

namespace tools::test {
namespace {

// Close above the right square, so that a point on its top edge lies well away from the edge's ends and middle.
class MeasureToolTest : public TransformToolFixture {
 protected:
  // The camera is 5 m above (3.5, 1, 0) and looks straight down, with green pointing up the
  // screen.
  void SetUp() override {
    view.GetCamera() = camera::Camera::MakeCamera({3.5, 1, 5}, {3.5, 1, 0}, {0, 1, 0}, true, 45);
  }

  // The distance of the guide line from the right square's top edge, which runs along red at y = 1.
  static double OffsetFromTopEdge(const model::Guide& guide) {
    // The x part equals the whole length only if the other parts are nil. With the guide along
    // red, y is the same all along it, so one position gives the offset.
    EXPECT_NEAR(std::abs(guide.GetDirection().x), cgmath::Length(guide.GetDirection()), 1e-12) << "along red";
    return std::abs(guide.GetPosition().y - 1);
  }

  MeasureTool tool;
  const P3 on_edge{3.3, 1, 0};
};

TEST_F(MeasureToolTest, AGuideAtATypedOffsetMovesToANewLengthWithinTheSameEntry) {
  ExpectConsumed(Click(tool, on_edge));
  EXPECT_EQ(tool.Status().message, "Click to place a parallel guide, or type an offset.");
  ExpectConsumed(Move(tool, Screen({3.3, 1.5, 0})));
  ExpectConsumed(Type(tool, "0.25"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 0.250 m");
  const ToolResult created = Enter(tool);
  ExpectConsumed(created);
  ASSERT_TRUE(created->changes.has_value());
  ASSERT_EQ(Root().GetGuides().size(), 1u);
  EXPECT_NEAR(OffsetFromTopEdge(Root().GetGuides().front()), 0.25, 1e-12);
  // The helper drops the sign, so the side is checked here: the pointer is at y = 1.5, hence the
  // guide lies at 1.25.
  EXPECT_GT(Root().GetGuides().front().GetPosition().y, 1) << "on the pointer's side";
  EXPECT_TRUE(tool.IsAdjusting());

  // Typing again straight after the entry moves the same guide. The offset still counts from the
  // edge, so the guide goes to y = 1.75, not 2, and one undo removes it.
  ExpectConsumed(Type(tool, "0.75"));
  const ToolResult moved = Enter(tool);
  ExpectConsumed(moved);
  ASSERT_TRUE(moved->changes.has_value());
  ASSERT_EQ(Root().GetGuides().size(), 1u);
  EXPECT_NEAR(OffsetFromTopEdge(Root().GetGuides().front()), 0.75, 1e-12);
  EXPECT_EQ(scene.model.GetUndoCount(), 1u);
  EXPECT_EQ(scene.model.GetUndoName(), "Add guide");
  ASSERT_TRUE(scene.model.Undo().has_value());
  EXPECT_TRUE(Root().GetGuides().empty());
}

TEST_F(MeasureToolTest, ADoubleClickOnAnEdgePutsAGuideOnIt) {
  ExpectConsumed(Click(tool, on_edge));
  const ToolResult created = Click(tool, on_edge);
  ExpectConsumed(created);
  ASSERT_TRUE(created->changes.has_value());
  ASSERT_EQ(Root().GetGuides().size(), 1u);
  EXPECT_NEAR(OffsetFromTopEdge(Root().GetGuides().front()), 0, 1e-12);
}

TEST_F(MeasureToolTest, AStartOnAGuideLineGivesAGuideParallelToIt) {
  {
    auto operation = scene.model.BeginOperation("Add guide");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(Root().AddGuide(*operation, {2.2, 0, 0}, {0, 1, 0}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    // Without a rebuild the view's queries would not know the new guide, and the first click could
    // not land on it.
    ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  }
  ExpectConsumed(Click(tool, P3{2.2, 0.5, 0}));
  EXPECT_EQ(tool.Status().message, "Click to place a parallel guide, or type an offset.");
  ExpectConsumed(Move(tool, Screen({2.6, 0.5, 0})));
  ExpectConsumed(Type(tool, "0.25"));
  ExpectConsumed(Enter(tool));
  const std::vector<model::Guide> guides = Root().GetGuides();
  ASSERT_EQ(guides.size(), 2u);
  const model::Guide& made = guides.back();
  EXPECT_NEAR(std::abs(made.GetDirection().y), cgmath::Length(made.GetDirection()), 1e-12) << "along green";
  // The pointer moved from x = 2.2 towards 2.6, so the offset is added: 2.2 + 0.25 = 2.45.
  EXPECT_NEAR(made.GetPosition().x, 2.45, 1e-12);
}

TEST_F(MeasureToolTest, TwoClicksAwayFromEdgesHoldTheDistanceAndMakeNothing) {
  ExpectConsumed(Click(tool, P3{2.5, 0.2, 0}));
  EXPECT_EQ(tool.Status().message, "Click to hold the distance.");
  ExpectConsumed(Click(tool, P3{2.5, 0.7, 0}));
  EXPECT_TRUE(tool.IsFinished());
  // The clicks are 0.7 - 0.2 = 0.5 apart. stod reads the leading number and ignores what follows
  // it; the wide tolerance leaves room for pixel and display rounding.
  EXPECT_NEAR(std::stod(tool.MeasurementValue()), 0.5, 0.05);
  EXPECT_EQ(scene.model.GetUndoCount(), 0u);
}

}  // namespace
}  // namespace tools::test
