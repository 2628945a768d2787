/*
 * Checks that drawing a shape into a view leaves the same overlay commands, and the same final
 * recorder state, as recording it directly. Each case pairs two callbacks over one prebuilt shape:
 * one draws through a ToolView, the other fills an OverlayRecorder. The two command lists are then
 * compared entry by entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "drawing/ShapeRecording.h"
#include "viewport/ShapeDrawing.h"

namespace {

using drawing::OverlayRecorder;
using viewport::ToolView;
using viewport::View;

const drawing::OverlayColor kShapeDrawingRed{1, 0, 0, 1};

// Compares the fields of two commands of the same kind. The index check must come first, because
// std::get throws when the other variant holds a different alternative.
bool SameOverlayCommand(const drawing::OverlayCommand& a, const drawing::OverlayCommand& b) {
  if (a.index() != b.index()) return false;
  if (const auto* world = std::get_if<drawing::OverlayWorldPath>(&a)) {
    const auto& other = std::get<drawing::OverlayWorldPath>(b);
    return world->kind == other.kind && world->points == other.points && world->style == other.style;
  }
  if (const auto* screen = std::get_if<drawing::OverlayScreenPath>(&a)) {
    const auto& other = std::get<drawing::OverlayScreenPath>(b);
    return screen->kind == other.kind && screen->points == other.points && screen->color == other.color &&
           screen->line_width == other.line_width && screen->line_style == other.line_style &&
           screen->fill_style == other.fill_style && screen->placement == other.placement;
  }
  // Any other kind is reported as a failure instead of passing uncompared, so a shape that starts
  // to record one needs a branch here.
  ADD_FAILURE() << "shapes record only world and screen paths";
  return false;
}

struct ShapeDrawingCase {
  std::string name;
  std::function<void(ToolView&)> draw;
  std::function<void(OverlayRecorder&)> record;
};

// Every twin, over shapes that use every step of their recording: world lines, screen figures and a label.
TEST(ShapeDrawingTest, DrawingIntoAViewRecordsWhatTheRecorderTwinRecords) {
  const auto plane = drawing::BuildSectionPlaneShape({1, 2, 3}, {0, 0, 1}, std::nullopt, {});
  const auto leader = drawing::BuildLeaderTextShape("Ab", {1, 2, 3}, {0, 0, 1}, model::TextStyle{});
  const auto screen = drawing::BuildScreenTextShape("Label", {0.25f, 0.5f}, model::TextStyle{});
  // The callbacks capture the shapes by reference, so the shapes must be declared before this
  // table and outlive it.
  const ShapeDrawingCase cases[] = {
      {"section plane", [&](ToolView& v) { viewport::DrawSectionPlaneShape(v, plane, kShapeDrawingRed); },
       [&](OverlayRecorder& r) { drawing::RecordSectionPlaneShape(r, plane, kShapeDrawingRed); }},
      {"leader text", [&](ToolView& v) { viewport::DrawAnnotationShape(v, leader, kShapeDrawingRed); },
       [&](OverlayRecorder& r) { drawing::RecordAnnotationShape(r, leader, kShapeDrawingRed); }},
      {"screen text", [&](ToolView& v) { viewport::DrawAnnotationShape(v, screen, kShapeDrawingRed); },
       [&](OverlayRecorder& r) { drawing::RecordAnnotationShape(r, screen, kShapeDrawingRed); }},
      {"leader highlight", [&](ToolView& v) { viewport::DrawAnnotationHighlight(v, leader, kShapeDrawingRed); },
       [&](OverlayRecorder& r) { drawing::RecordAnnotationHighlight(r, leader, kShapeDrawingRed); }},
  };
  for (const ShapeDrawingCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A new view and recorder per case keep style or placement left by one shape out of the next.
    View view;
    test.draw(view);
    OverlayRecorder recorder;
    test.record(recorder);

    const auto& drawn = view.OverlayCommands();
    const auto& recorded = recorder.GetCommands();
    // Two empty lists would match trivially, so a shape that records nothing must fail here.
    ASSERT_FALSE(recorded.empty());
    // The loop below indexes both lists by the drawn count, so the sizes have to agree first.
    ASSERT_EQ(drawn.size(), recorded.size());
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(SameOverlayCommand(drawn[i], recorded[i])) << "command " << i;
    // The recorder's state after the shape decides how the next command looks.
    EXPECT_TRUE(view.Overlay().GetStyle() == recorder.GetStyle());
    // Placement is compared apart from style, as equal commands alone would not reveal a setting
    // left changed at the end.
    EXPECT_TRUE(view.Overlay().GetScreenPlacement() == recorder.GetScreenPlacement());
  }
}

}  // namespace
