/*
 * Drives the eraser with pointer and key events and checks what it takes, which mode applies and
 * what undo step results. A press opens a gesture, moves gather what the pointer crosses, and the
 * release applies the mode to the gathered elements in one operation; until then the model is
 * untouched. The mode comes from Ctrl and Alt, which toggle when pressed, and from Shift, which
 * counts while held. An edge of a curve brings the whole curve with it, and something inside a
 * group stands for the group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "DrawingToolFixture.h"
#include "drawing/OverlayCommand.h"
#include "model/ComponentDefinition.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Text.h"
#include "model/Vertex.h"
#include "tools/EraserTool.h"

namespace tools::test {
namespace {

class EraserToolTest : public DrawingToolFixture {
 protected:
  // Loose edges along green from y = 0 to 2, one at each x.
  std::vector<model::Edge> AddRungs(std::initializer_list<double> xs) {
    std::vector<model::Edge> rungs;
    // The rungs are added in one committed step, so tests read the undo count after this call. The
    // returned edges keep the order of `xs`, which lets a test index them.
    EditWithKernel([&](const model::Entities& root, const model::ModelOperation& operation) {
      for (const double x : xs) {
        rungs.push_back(root.AddEdge(operation, {x, 0, 0}, {x, 2, 0}, std::nullopt, {}).value().edges.front());
      }
    });
    return rungs;
  }
  // A circle of `segments` edges around (2, 2) with radius 1.5, and a loose edge beside it.
  std::vector<model::Edge> AddCircle(int segments) {
    std::vector<model::Edge> circle;
    EditWithKernel([&](const model::Entities& root, const model::ModelOperation& operation) {
      std::vector<P3> around;
      for (int i = 0; i <= segments; ++i) {
        // The modulo makes the last point exactly equal to the first. With 12 segments, i = 12
        // gives angle 0 and not 2 pi, whose sine is not quite zero in floating point, so the
        // circle closes.
        const double angle = 2 * std::numbers::pi * (i % segments) / segments;
        around.push_back({2 + 1.5 * std::cos(angle), 2 + 1.5 * std::sin(angle), 0});
      }
      circle = root.AddCurve(operation, around, true, {}).value().edges;
      ASSERT_TRUE(root.AddEdge(operation, {5, 0, 0}, {5, 2, 0}, std::nullopt, {}).has_value());
    });
    return circle;
  }

  // Presses at `from`, drags through the points of the way and releases at its end.
  ToolResult Drag(const P3& from, const P3& to, Modifiers modifiers = 0) {
    // There is one move between press and release, so whatever lies between the two points must be
    // found along the path and not just under the pointer.
    EXPECT_TRUE(ButtonDown(tool, Screen(from), modifiers).has_value());
    EXPECT_TRUE(Move(tool, Screen(to), modifiers).has_value());
    return ButtonUp(tool, Screen(to), modifiers);
  }
  // Unlike the fixture's Click, this passes the modifiers to all three events, so a held Shift is
  // seen by the hover, the press and the release.
  ToolResult ClickOn(const P3& point, Modifiers modifiers = 0) {
    EXPECT_TRUE(Move(tool, Screen(point), modifiers).has_value());
    EXPECT_TRUE(ButtonDown(tool, Screen(point), modifiers).has_value());
    return ButtonUp(tool, Screen(point), modifiers);
  }

  EraserTool tool;
};

TEST_F(EraserToolTest, AClickOnOneArcSegmentErasesTheWholeArc) {
  const std::vector<model::Edge> circle = AddCircle(12);
  ASSERT_EQ(Edges().size(), 13u);
  const P3 start = circle[3].GetStart().GetPosition();
  // The middle of the chord, because the edge is straight: a point on the true circle would lie
  // about 0.05 outside it with 12 segments.
  const P3 on_segment = start + 0.5 * (circle[3].GetEnd().GetPosition() - start);

  ExpectConsumed(Move(tool, on_segment));
  EXPECT_EQ(tool.Hovered().edges.Elements().size(), 12u) << "the highlight shows the whole curve";
  // Of 13 edges, the click on one segment takes the 12 of the curve.
  ExpectConsumed(ClickOn(on_segment));

  EXPECT_EQ(Edges().size(), 1u) << "only the loose edge is left";
  EXPECT_EQ(model->GetUndoName(), "Erase edges");
}

TEST_F(EraserToolTest, ADragCollectsEachEdgeOfACurveOnceInCurveOrder) {
  const std::vector<model::Edge> circle = AddCircle(360);
  ExpectConsumed(ButtonDown(tool, Screen({3.5, 2, 0})));
  // Across the right half of the circle, over many of its segments.
  for (double angle = 0; angle <= std::numbers::pi; angle += 0.05) {
    ExpectConsumed(Move(tool, P3{2 + 1.5 * std::cos(angle), 2 + 1.5 * std::sin(angle), 0}));
  }
  const std::span<const model::Edge> dragged = tool.Dragged().edges.Elements();
  // The drag covers half of the circle, yet the list holds all 360 edges once, because the first
  // touch adds the whole curve.
  ASSERT_EQ(dragged.size(), circle.size());
  const std::vector<model::Edge> in_curve_order = circle.front().GetCurve()->GetEdges();
  EXPECT_TRUE(std::ranges::equal(dragged, in_curve_order));

  // The same rule without a pointer: the second edge belongs to a curve that is already listed, so
  // the list stays as it was.
  UniqueElementList<model::Edge> list;
  AddEdgeWithCurve(list, circle[7]);
  AddEdgeWithCurve(list, circle[8]);
  EXPECT_TRUE(std::ranges::equal(list.Elements(), in_curve_order)) << "a listed curve is not added again";
}

TEST_F(EraserToolTest, ADragOverGuidesOnlyMakesEraseGuides) {
  // Replaces the empty model from SetUp. The guides are lines along green at x = 1 and x = 2, both
  // crossed by the drag.
  BuildModel([](model::ModelBuilder& builder) {
    builder.AddGuide(builder.RootEntities(), {1, 0, 0}, {0, 1, 0}, false);
    builder.AddGuide(builder.RootEntities(), {2, 0, 0}, {0, 1, 0}, false);
  });
  // The rung at x = 4 lies beyond the drag's end at 2.5, so it must survive and must not affect
  // the name of the step.
  std::vector<model::Edge> rung = AddRungs({4});
  ExpectConsumed(Drag({0.5, 1, 0}, {2.5, 1, 0}));

  EXPECT_TRUE(root->GetEntities().GetGuides().empty());
  EXPECT_EQ(Edges().size(), 1u);
  EXPECT_EQ(model->GetUndoName(), "Erase guides");
}

TEST_F(EraserToolTest, ADragOverAnEdgeAndATextErasesBothAsErase) {
  BuildModel([](model::ModelBuilder& builder) {
    builder.AddText(builder.RootEntities(), "Note", {3, 1, 0}, {0, 0, 0}, std::nullopt, false, {});
  });
  AddRungs({1});
  ExpectConsumed(Drag({0.5, 1, 0}, {3.2, 1, 0}));

  EXPECT_TRUE(Edges().empty());
  EXPECT_TRUE(root->GetEntities().GetTexts().empty());
  // The name follows what was gathered: edges alone and guides alone have names of their own, and
  // a mixture is plain "Erase".
  EXPECT_EQ(model->GetUndoName(), "Erase");
}

TEST_F(EraserToolTest, ShiftClickHidesAnEdge) {
  const std::vector<model::Edge> rungs = AddRungs({0, 1});
  const uint64_t undo_before = model->GetUndoCount();
  // Shift arrives as a modifier of the move, without a key event, and is enough to change the mode
  // and the status text.
  ExpectConsumed(Move(tool, Screen({0, 1, 0}), kShift));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kHide);
  EXPECT_EQ(tool.Status().message, "Click or drag across edges to hide them.");
  ExpectConsumed(ClickOn({0, 1, 0}, kShift));

  EXPECT_TRUE(rungs[0].IsHidden());
  EXPECT_FALSE(rungs[1].IsHidden());
  EXPECT_EQ(Edges().size(), 2u) << "hidden, not erased";
  EXPECT_EQ(model->GetUndoName(), "Hide edges");
  EXPECT_EQ(model->GetUndoCount(), undo_before + 1);
}

TEST_F(EraserToolTest, ACtrlDragOverSeveralEdgesSoftensAndSmoothsThemInOneStep) {
  const std::vector<model::Edge> rungs = AddRungs({0, 1, 2, 4});
  const uint64_t undo_before = model->GetUndoCount();
  // Press also releases the key, and softening stays on afterwards, so the drag below needs no
  // modifiers.
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kSoften);
  // Passes from x = -0.5 to 2.5 over the rungs at 0, 1 and 2, and ends before the one at 4.
  ExpectConsumed(Drag({-0.5, 1, 0}, {2.5, 1, 0}));

  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(rungs[i].IsSoft()) << i;
    EXPECT_TRUE(rungs[i].IsSmooth()) << i;
  }
  EXPECT_FALSE(rungs[3].IsSoft()) << "not on the way";
  EXPECT_EQ(model->GetUndoName(), "Soften edges");
  EXPECT_EQ(model->GetUndoCount(), undo_before + 1);
  // A single undo must clear both flags on all the rungs, which shows that softening and smoothing
  // were one operation.
  ASSERT_TRUE(model->Undo().has_value());
  EXPECT_TRUE(std::ranges::none_of(rungs, [](const model::Edge& e) { return e.IsSoft() || e.IsSmooth(); }));
}

TEST_F(EraserToolTest, CtrlAndAltToggleWithAMemoryOfOneStep) {
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kSoften);
  // The third argument marks the event as auto-repeat. If it toggled, holding Ctrl would flicker
  // between the modes.
  ExpectConsumed(Press(tool, Key::kCtrl, true));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kSoften) << "auto-repeat toggles once";
  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kUnsoften);
  // The second Alt goes back to softening, the mode before the first Alt, and not to erasing.
  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kSoften);
  ExpectConsumed(Move(tool, Screen({0, 1, 0}), kShift));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kUnsoften) << "Shift unsoftens while softening";
  // This press carries no Shift, so the override is gone, and the second Ctrl ends softening and
  // falls back to erasing.
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_EQ(tool.GetMode(), EraserTool::Mode::kErase);
}

TEST_F(EraserToolTest, AClickIntoAGroupErasesTheGroupAndAClickOnAFaceErasesNothing) {
  BuildModel([](model::ModelBuilder& builder) {
    const model::ComponentDefinition boxed = builder.AddComponentDefinition("boxed");
    model::test::AddPolygonFace(builder, boxed.GetEntities(), {model::test::Square(0, 0, 2)});
    builder.AddGroup(builder.RootEntities(), "group", boxed, cgmath::Affine3<double>::Translation({1, 1, 0}),
                     std::nullopt, false);
  });
  // The square spans 1 to 3 on both axes once placed, so (2, 2) is on its face, away from the
  // edges.
  ExpectConsumed(ClickOn({2, 2, 0}));
  EXPECT_EQ(root->GetEntities().GetGroups().size(), 1u) << "a face is never erased";
  EXPECT_EQ(model->GetUndoCount(), 0u);

  // (1, 2) is in the middle of the left edge. An edge inside a group is not taken by itself: the
  // hover lists the group as one element.
  ExpectConsumed(Move(tool, P3{1, 2, 0}));
  EXPECT_EQ(tool.Hovered().elements.Elements().size(), 1u);
  ExpectConsumed(ClickOn({1, 2, 0}));
  EXPECT_TRUE(root->GetEntities().GetGroups().empty());
  EXPECT_EQ(model->GetUndoName(), "Erase");
}

TEST_F(EraserToolTest, EscapeDuringADragErasesNothing) {
  const std::vector<model::Edge> rungs = AddRungs({0, 1, 2});
  const uint64_t undo_before = model->GetUndoCount();
  ExpectConsumed(ButtonDown(tool, Screen({-0.5, 1, 0})));
  ExpectConsumed(Move(tool, P3{2.5, 1, 0}));
  EXPECT_EQ(tool.Dragged().edges.Elements().size(), 3u);
  // Cancelling drops the gathered edges and ends the gesture, so the release that follows finds no
  // open press and is left unconsumed.
  Cancel(tool);
  const ToolResult release = ButtonUp(tool, Screen({2.5, 1, 0}));
  ASSERT_TRUE(release.has_value());
  EXPECT_FALSE(release->consumed);
  EXPECT_EQ(Edges().size(), 3u);
  EXPECT_EQ(model->GetUndoCount(), undo_before);
}

TEST_F(EraserToolTest, TheHighlightShowsWhatTheModeWouldAffect) {
  BuildModel([](model::ModelBuilder& builder) {
    builder.AddGuide(builder.RootEntities(), {1, 0, 0}, {0, 1, 0}, false);
    const model::ComponentDefinition boxed = builder.AddComponentDefinition("boxed");
    model::test::AddPolygonFace(builder, boxed.GetEntities(), {model::test::Square(0, 0, 1)});
    builder.AddGroup(builder.RootEntities(), "group", boxed, cgmath::Affine3<double>::Translation({3, 0, 0}),
                     std::nullopt, false);
  });
  AddRungs({-1});
  const drawing::OverlayStyle highlight{.color = {0.1f, 0.35f, 1.0f, 1.0f}, .line_width = 3};

  ExpectConsumed(Move(tool, P3{-1, 1, 0}));
  std::vector<drawing::OverlayWorldPath> paths = DrawnPaths(tool);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].points, (std::vector<P3>{{-1, 0, 0}, {-1, 2, 0}}));
  EXPECT_EQ(paths[0].style, highlight);

  ExpectConsumed(Move(tool, P3{3, 0.5, 0}));
  paths = DrawnPaths(tool);
  ASSERT_EQ(paths.size(), 1u);
  // Four edges of two points each, drawn as one path although they come from inside a group.
  EXPECT_EQ(paths[0].points.size(), 8u) << "the group's four edges";

  ExpectConsumed(Move(tool, Screen({3, 0.5, 0}), kShift));
  EXPECT_TRUE(DrawnPaths(tool).empty()) << "hiding takes edges only";
  ExpectConsumed(Move(tool, Screen({-1, 1, 0}), kShift));
  EXPECT_EQ(DrawnPaths(tool).size(), 1u);
}

TEST_F(EraserToolTest, AModelThatRefusesTheEditKeepsEverything) {
  const std::vector<model::Edge> rungs = AddRungs({0, 1});
  // Held open during the gesture, so that the model refuses the eraser's own operation.
  auto other = model->BeginOperation("Other");
  ASSERT_TRUE(other.has_value());
  ExpectConsumed(ButtonDown(tool, Screen({-0.5, 1, 0})));
  // The press succeeds because it only gathers. The model is first asked for an operation on
  // release, which is where the error is returned.
  const ToolResult release = ButtonUp(tool, Screen({1.5, 1, 0}));
  ASSERT_FALSE(release.has_value());
  EXPECT_EQ(release.error().code, ToolError::kModel);
  other->Abort();
  EXPECT_EQ(Edges().size(), 2u);
  // The gathered elements are cleared on failure too. Otherwise the next press would start with
  // the leftovers of this one.
  EXPECT_TRUE(tool.Dragged().IsEmpty()) << "the gesture is over";
}

TEST_F(EraserToolTest, AClickOnNothingMakesNoOperation) {
  AddRungs({0});
  const uint64_t undo_before = model->GetUndoCount();
  // The rung at x = 0 is 3 units away, so nothing is gathered. The click is still consumed, but an
  // empty gesture must not leave an undo step.
  ExpectConsumed(ClickOn({3, 3, 0}));
  EXPECT_EQ(model->GetUndoCount(), undo_before);
  EXPECT_EQ(Edges().size(), 1u);
}

}  // namespace
}  // namespace tools::test
