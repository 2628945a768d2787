/*
 * Drives the move tool through clicks, drags, typed lengths, copies, grip rotation and screen
 * text, and compares the model's placements with what the tool reported. A press sets the
 * reference point, the pointer or a typed value gives the vector, and a second click, a release or
 * Enter commits one undo step. After a copy the tool stays open for array text that rewrites that
 * step. Tests read the shared selection, undo history and status message to see which stage the
 * tool is in.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TransformToolFixture.h"
#include "drawing/AnnotationShape.h"
#include "model/Edge.h"
#include "model/Model.h"
#include "model/Text.h"
#include "model/Vertex.h"
#include "tools/MoveTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

class MoveToolTest : public TransformToolFixture {
 protected:
  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
  void Select(const model::DrawingElement& element) { ASSERT_TRUE(edit.selection.SelectOnly(element).has_value()); }
  // Gives the position the tool settled on, which snapping may shift from the aimed one. A missing
  // inference fails the test and yields the origin, so nothing empty is dereferenced. ASSERT
  // cannot be used here, since the function returns a value.
  P3 Reported(const ToolResult& result) const {
    EXPECT_TRUE(result.has_value() && result->inference.has_value());
    return result && result->inference ? result->inference->position : P3{};
  }

  MoveTool tool;
  // Half a metre from the rotate grips on the group's edges, so a press there starts a move.
  const P3 group_centre{0.5, 3.5, 0};
};

TEST_F(MoveToolTest, TwoClicksMoveAnUnselectedGroupByTheSnappedVectorAndLeaveItUnselected) {
  Move(tool, Screen({0.5, 3.5, 0}));
  const ToolResult pressed = Down(tool, Screen({0.5, 3.5, 0}));
  ExpectConsumed(pressed);
  ExpectConsumed(Up(tool, Screen({0.5, 3.5, 0})));
  EXPECT_EQ(tool.GetState(), MoveTool::State::kDestination) << "a click in place waits for the destination";
  EXPECT_EQ(tool.Status().message, "Click the destination.");
  ExpectConsumed(Move(tool, Screen({2, 5.5, 0})));
  EXPECT_EQ(Placement(scene.group), (V3{0, 3, 0})) << "the pointer only moves the preview";

  const ToolResult committed = Click(tool, Screen({2, 5.5, 0}));
  ExpectConsumed(committed);
  ASSERT_TRUE(committed->changes.has_value());
  // The aim is about (1.5, 2, 0), but the expected vector comes from the two reported positions,
  // so the check holds wherever the points snapped.
  ExpectNear(Placement(scene.group), V3{0, 3, 0} + (Reported(committed) - Reported(pressed)));
  EXPECT_TRUE(Selected().empty()) << "the tool picked the group itself, so it lets it go again";
  EXPECT_EQ(scene.model.GetUndoName(), "Move");
  EXPECT_EQ(tool.GetState(), MoveTool::State::kReferencePoint);

  // The second round selects the group first. The tool lets go only of what it picked itself, so
  // this selection must outlive the move.
  Select(scene.group);
  Click(tool, group_centre);
  ExpectConsumed(Click(tool, P3{1, 6, 0}));
  EXPECT_EQ(Selected().size(), 1u) << "a group selected beforehand stays selected";
}

TEST_F(MoveToolTest, ADragCommitsAtTheReleaseOnlyPastTheClickSlop) {
  // The two drags, in pixels, must lie on either side of kClickSlop: a slop of 5 or more, or below
  // 3, would send both rounds down the same branch.
  for (const float drag : {5.0f, 3.0f}) {
    SCOPED_TRACE(drag);
    MoveTool fresh;
    // The tool is new in each round but the selection is shared, so it is emptied to start both
    // rounds alike.
    edit.selection.Clear();
    const cgmath::Point2<float> start = Screen({0.5, 0.5, 0});
    const cgmath::Point2<float> end{start.x + drag, start.y};
    Move(fresh, start);
    const ToolResult pressed = Down(fresh, start);
    ExpectConsumed(pressed);
    Move(fresh, end);
    const ToolResult released = Up(fresh, end);
    ExpectConsumed(released);
    if (drag > kClickSlop) {
      ASSERT_TRUE(released->changes.has_value());
      EXPECT_EQ(fresh.GetState(), MoveTool::State::kReferencePoint);
      // The move changed the square in place, so the handle held by the scene still refers to it.
      EXPECT_TRUE(scene.left.IsValid());
    } else {
      EXPECT_FALSE(released->changes.has_value());
      EXPECT_EQ(fresh.GetState(), MoveTool::State::kDestination) << "the move follows the pointer on";
    }
  }
}

TEST_F(MoveToolTest, ATypedLengthMovesExactlyThatFarAlongThePointerAtTheFirstCharacter) {
  Select(scene.group);
  ExpectConsumed(Click(tool, group_centre));
  ExpectConsumed(Move(tool, Screen({2.5, 4.5, 0})));
  ExpectConsumed(Type(tool, "2"));
  // The direction is that of the pointer when the 2 was typed: (2, 1, 0) scaled to length 1, about
  // (0.894, 0.447, 0). The group should thus move by about (1.79, 0.89, 0).
  const V3 direction = cgmath::Normalized(P3{2.5, 4.5, 0} - group_centre);
  // This move comes between two typed characters and must not turn the direction.
  ExpectConsumed(Move(tool, Screen({1, 7, 0})));
  ExpectConsumed(Type(tool, "m"));
  const MeasurementBox box = tool.MeasurementState();
  EXPECT_EQ(box.state, MeasurementBox::State::kTypedValid);
  EXPECT_EQ(box.message, "→ 2.000 m");
  const ToolResult committed = Enter(tool);
  ExpectConsumed(committed);
  ASSERT_TRUE(committed->changes.has_value());
  const V3 moved = Placement(scene.group) - V3{0, 3, 0};
  EXPECT_NEAR(cgmath::Length(moved), 2, 1e-9);
  // The length is exact because it was typed. The direction comes from a pointer position on
  // screen, so it gets a looser tolerance.
  ExpectNear(moved, 2 * direction, 0.02);
}

TEST_F(MoveToolTest, TypingBeforeThePointerLeavesTheReferencePointIsDroppedWithAHint) {
  Select(scene.group);
  ExpectConsumed(Click(tool, group_centre));
  // The pointer is still on the reference point, so there is no direction and the character is
  // dropped.
  ExpectConsumed(Type(tool, "2"));
  EXPECT_FALSE(tool.IsTyping());
  EXPECT_EQ(tool.Status().message, "Move the pointer to indicate a direction before typing a length.");
  ExpectConsumed(Move(tool, Screen({3, 4, 0})));
  // With a direction the character is kept, but zero is no usable length. Enter is consumed all
  // the same, and nothing changes or reaches the undo history.
  ExpectConsumed(Type(tool, "0"));
  EXPECT_EQ(tool.MeasurementState().message, "Not a positive length");
  const ToolResult refused = Enter(tool);
  ExpectConsumed(refused);
  EXPECT_FALSE(refused->changes.has_value());
  EXPECT_EQ(scene.model.GetUndoCount(), 0u);
}

// Typed along the red axis from the group's corner at the origin's side (x = 0), whose far side is at x = 1:
// 300000 puts the destination itself past 1e5 m; 99999.5 keeps it in range but takes the far side past.
TEST_F(MoveToolTest, AMoveOrCopyWhoseResultWouldLeaveTheRangeIsRefusedNamingTheRange) {
  struct Case {
    bool copy;
    std::string_view typed;
    std::string_view status;
    std::string_view box;
  };
  // The box text also tells the two kinds of refusal apart: an arrow means the typed length itself
  // was accepted, so the refusal can only come from the result.
  const Case cases[] = {
      {false, "300000",
       "The destination would pass the supported coordinate range of ±1e5 m. The length is outside the supported "
       "geometry range.",
       "Length out of range"},
      {false, "99999.5",
       "The moved selection would pass the supported coordinate range of ±1e5 m: resulting transformation is outside "
       "the supported range.",
       "→ 99999.500 m"},
      {true, "99999.5",
       "The copies would pass the supported coordinate range of ±1e5 m: resulting transformation is outside the "
       "supported range.",
       "→ 99999.500 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.copy ? " copy" : " move"));
    MoveTool fresh;
    Select(scene.group);
    // Copy mode belongs to the tool, and a new one starts without it, so Ctrl is pressed just for
    // the copy row.
    if (c.copy) ExpectConsumed(Press(fresh, Key::kCtrl));
    ExpectConsumed(Click(fresh, P3{0, 3, 0}));
    ExpectConsumed(Move(fresh, Screen({2, 3, 0})));
    ExpectConsumed(Type(fresh, c.typed));
    EXPECT_EQ(fresh.MeasurementState().message, c.box);
    // A typed value beyond the range is named while it is typed; a result beyond it only shows on Enter.
    if (!c.box.starts_with("→")) {
      EXPECT_EQ(fresh.Status().message, c.status);
    }

    // The default logger is swapped for a small in-memory one around Enter alone, so the single
    // line expected below must come from the refusal. It is put back before the checks, because a
    // failing ASSERT would leave the test early and keep the replacement for later tests.
    const auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
    const std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("move-range", sink));
    const ToolResult refused = Enter(fresh);
    spdlog::set_default_logger(previous);
    ExpectConsumed(refused);
    EXPECT_FALSE(refused->changes.has_value());
    EXPECT_EQ(scene.model.GetUndoCount(), 0u);
    EXPECT_EQ(Placement(scene.group), (V3{0, 3, 0}));
    // A refused copy must leave no half-made group behind, so the original is still the only one.
    EXPECT_EQ(Groups().size(), 1u);
    const ToolStatus status = fresh.Status();
    EXPECT_EQ(status.message, c.status);
    EXPECT_TRUE(status.error);
    const std::vector<std::string> logged = sink->last_formatted();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged.front().find("Move refused: " + std::string(c.status)), std::string::npos) << logged.front();
  }
}

TEST_F(MoveToolTest, APressOnAnEndpointWithNothingSelectedMovesThatVertexAlone) {
  const P3 corner{1, 1, 0};
  // With nothing selected, a press on a corner of the left square picks the vertex and not the
  // face. The selection stays empty during such a move.
  ExpectConsumed(Click(tool, corner));
  EXPECT_TRUE(Selected().empty());
  const ToolResult committed = Click(tool, P3{1.5, 1.5, 0});
  ExpectConsumed(committed);
  ASSERT_TRUE(committed->changes.has_value());
  const P3 destination = Reported(committed);
  // The vertices are scanned without relying on their order: none may remain at the old corner,
  // and one must sit at the reported destination.
  bool found_moved = false;
  for (const model::Vertex& vertex : Root().GetVertices()) {
    EXPECT_GT(cgmath::Distance(vertex.GetPosition(), corner), 1e-9) << "the corner left its place";
    found_moved = found_moved || cgmath::Distance(vertex.GetPosition(), destination) < 1e-9;
  }
  EXPECT_TRUE(found_moved);
  EXPECT_EQ(scene.left.GetOuterLoop().GetEdgeUses().size(), 4u) << "its edges stretched with it";

  // Ctrl cannot turn such a move into a copy.
  ExpectConsumed(Click(tool, P3{0, 1, 0}));
  ASSERT_EQ(tool.GetState(), MoveTool::State::kDestination);
  ExpectConsumed(Press(tool, Key::kCtrl));
  EXPECT_FALSE(tool.IsCopyMode());
  EXPECT_EQ(tool.Status().message,
            "Select an edge, face, group, or component to copy; a single vertex can only be moved.");
}

TEST_F(MoveToolTest, ArrayInputAfterACopyReplacesTheArrayWithinOneHistoryEntry) {
  Select(scene.group);
  ExpectConsumed(Press(tool, Key::kCtrl));
  ASSERT_TRUE(tool.IsCopyMode());
  // The reference point is the group's corner at (0, 4, 0), while its origin is at (0, 3, 0). The
  // array scales about the former, so the two must be kept apart in the checks below.
  ExpectConsumed(Click(tool, P3{0, 4, 0}));
  ExpectConsumed(Move(tool, Screen({0, 6, 0})));
  ExpectConsumed(Type(tool, "2m"));
  ExpectConsumed(Enter(tool));
  ASSERT_EQ(tool.GetState(), MoveTool::State::kCopies);
  ASSERT_EQ(Groups().size(), 2u);
  ASSERT_EQ(Selected().size(), 1u) << "the copy is selected";
  // The vector from the original to the first copy, about (0, 2, 0). It is measured once, before
  // the array text changes the placements, and serves as the unit for the offsets.
  const V3 step = Placement(Groups().back()) - V3{0, 3, 0};
  ASSERT_NEAR(cgmath::Length(step), 2, 1e-9);

  struct Case {
    std::string_view text;
    std::string_view description;
    uint64_t count;
    bool divide;
    double scale;
  };
  // The rows run one after another on the same tool, so each replaces the array of the row before.
  // Were they to add up, the second row would leave more than six groups.
  const Case cases[] = {
      {"x5", "→ 5 copies", 5, false, 1.0},
      {"/5", "→ 5 copies, evenly spaced", 5, true, 1.0},
      {"x5 80%", "→ 5 copies, 80% each", 5, false, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectConsumed(Type(tool, c.text));
    EXPECT_EQ(tool.MeasurementState().label, "Copies");
    EXPECT_EQ(tool.MeasurementState().message, c.description);
    const ToolResult amended = Enter(tool);
    ExpectConsumed(amended);
    ASSERT_TRUE(amended->changes.has_value());
    // Still one entry: the amended array takes the place of the first copy in the history instead
    // of adding a step.
    EXPECT_EQ(scene.model.GetUndoCount(), 1u);
    EXPECT_EQ(scene.model.GetUndoName(), "Move Copy");
    const std::vector<model::Group> groups = Groups();
    // The original is counted too, so five copies make six groups. Only the copies are selected.
    ASSERT_EQ(groups.size(), 1 + c.count);
    EXPECT_EQ(Selected().size(), c.count);
    const CopyArray array{c.count, c.divide, c.scale};
    EXPECT_EQ(tool.GetCopyArray(), array);
    // Index 0 is the original, so copy k is groups[k].
    for (uint64_t k = 1; k <= c.count; ++k) {
      const cgmath::Affine3<double> placement = groups[k].GetTransformation();
      EXPECT_NEAR(placement.XAxis().x, array.ScaleAt(k), 1e-9);
      // The copies scale about the reference point (0, 4, 0) and their gaps shrink with them.
      const P3 reference{0, 4, 0};
      // The origin lies at (0, -1, 0) from the reference, and that vector shrinks with the copy.
      // At scale 1 the reference cancels out, leaving (0, 3, 0) plus the offset times the step.
      const P3 expected_corner = reference + array.OffsetAt(k) * step + array.ScaleAt(k) * (P3{0, 3, 0} - reference);
      ExpectNear(placement.TransformPoint({0, 0, 0}), expected_corner);
    }
  }
  const ToolResult unchanged = Enter(tool);
  ExpectConsumed(unchanged);
  EXPECT_FALSE(unchanged->changes.has_value()) << "Enter with nothing typed edits nothing";

  // Undo must take back the copy and its three amendments together, down to the original group.
  ASSERT_TRUE(scene.model.Undo().has_value());
  EXPECT_EQ(Groups().size(), 1u) << "one undo removes the whole array";
}

TEST_F(MoveToolTest, ARedGripOfAGroupUnderThePointerRotatesIt) {
  // The middle of the group's top edge: the group covers x from 0 to 1 and y from 3 to 4.
  const P3 grip{0.5, 4, 0};
  ExpectConsumed(Move(tool, Screen(grip)));
  // The grips are optional, so their presence is asserted before the next line dereferences them.
  ASSERT_TRUE(tool.Grips().has_value()) << "the group's face under the pointer offers grips";
  EXPECT_EQ(tool.Grips()->grips[tool.Grips()->hot], grip);
  EXPECT_EQ(view.GetTooltip(), "Drag to rotate");

  ExpectConsumed(Down(tool, Screen(grip)));
  EXPECT_EQ(Selected().size(), 1u) << "the group is selected for the rotation";
  EXPECT_EQ(tool.Status().message, "Drag to rotate; release to finish.");
  // Seen from the centre (0.5, 3.5, 0), the grip goes from straight up to straight left. That is a
  // quarter turn counterclockwise, which takes the red axis to green.
  const P3 quarter{0, 3.5, 0};
  ExpectConsumed(Move(tool, Screen(quarter)));
  const ToolResult rotated = Up(tool, Screen(quarter));
  ExpectConsumed(rotated);
  ASSERT_TRUE(rotated->changes.has_value());
  EXPECT_EQ(scene.model.GetUndoName(), "Rotate");
  const cgmath::Affine3<double> placement = scene.group.GetTransformation();
  ExpectNear(placement.XAxis(), V3{0, 1, 0});
  // The local centre (0.5, 0.5, 0) stays at (0.5, 3.5, 0), which shows that the rotation is not
  // about the group's origin.
  ExpectNear(placement.TransformPoint({0.5, 0.5, 0}), P3{0.5, 3.5, 0});  // about the face's centre

  // The next press belongs to the move tool again.
  edit.selection.Clear();
  // The press is on the left square, away from the group's grips, so it sets a reference point
  // instead of rotating.
  ExpectConsumed(Click(tool, P3{0.5, 0.5, 0}));
  EXPECT_EQ(tool.GetState(), MoveTool::State::kDestination);
}

TEST_F(MoveToolTest, AScreenTextDraggedPastTheRightEdgeStopsWithItsBoxOnTheEdge) {
  // The lambda returns a value, so it has to use EXPECT; ASSERT works only in functions returning
  // void. The operation ends with the lambda, before the tool begins its own.
  model::Text text = [&] {
    auto operation = scene.model.BeginOperation("Note");
    EXPECT_TRUE(operation.has_value());
    auto added = Root().AddScreenText(*operation, "Note", {0.5, 0.5}, {"", 14.0, {0.1f, 0.1f, 0.1f, 1.0f}});
    EXPECT_TRUE(added.has_value());
    EXPECT_TRUE(operation->Commit().has_value());
    return *added;
  }();
  ASSERT_TRUE(view.RebuildQueries(scene.model).has_value());
  ASSERT_TRUE(edit.selection.SelectOnly(text).has_value());

  // The text is anchored at half the view's width and height, which is pixel (200, 200) in a view
  // 400 pixels wide, so the press lands on its anchor.
  const cgmath::Point2<float> press{200, 200};
  ExpectConsumed(Down(tool, press));
  EXPECT_EQ(tool.Status().message, "Click where to place the text.");
  ExpectConsumed(Move(tool, {390, 200}));
  // This is 200 pixels past the right edge. Following the pointer fully would put the anchor at
  // 1.5 times the width.
  ExpectConsumed(Move(tool, {600, 200}));
  const ToolResult moved = Up(tool, {600, 200});
  ExpectConsumed(moved);
  ASSERT_TRUE(moved->changes.has_value());
  EXPECT_EQ(scene.model.GetUndoName(), "Move");

  // Built at anchor (0, 0), the shape gives the label's offset and size in pixels relative to the
  // anchor.
  const drawing::AnnotationShape box = drawing::BuildScreenTextShape("Note", {0, 0}, text.GetStyle());
  const cgmath::Point2<double> position = *text.GetScreenPosition();
  // The stored position is a fraction of the view, so it is multiplied by 400 to get pixels.
  // Anchor, offset and label width must then add up to the view's right edge.
  EXPECT_NEAR(position.x * 400 + box.label_offset.x + box.label_size.x, 400, 1e-3) << "the box's right edge";
  // The drag was level, so the height stays exactly at one half.
  EXPECT_NEAR(position.y, 0.5, 1e-12);
}

}  // namespace
}  // namespace tools::test
