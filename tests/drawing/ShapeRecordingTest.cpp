/*
 * Records section plane and annotation shapes into an OverlayRecorder and reads the resulting
 * commands back by index, so the order of recording is checked along with the contents. Most tests
 * start from a recorder with a changed style, which shows that each shape sets the style it needs.
 * World paths hold the lines given in model space; screen paths hold pixel offsets together with a
 * placement that anchors them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawing/LabelTriangles.h"
#include "drawing/ShapeRecording.h"

namespace {

using drawing::OverlayRecorder;
using drawing::OverlayScreenPath;
using drawing::OverlayWorldPath;
using Point = cgmath::Point3<double>;
using Pixel = cgmath::Point2<float>;

const drawing::OverlayColor kBlue{0, 0, 1, 1};

model::TextStyle ShapeStyleOfSize(double size) {
  model::TextStyle style;
  style.size = size;
  return style;
}

// A recorder left in a style no shape should inherit.
OverlayRecorder UsedRecorder() {
  // Each value differs from what the tests expect afterwards (width 1 or 2, styles 0), so a
  // setting that leaked into a shape would show.
  OverlayRecorder recorder;
  recorder.SetLineWidth(5);
  recorder.SetLineStyle(1);
  recorder.SetFillStyle(1);
  return recorder;
}

TEST(ShapeRecordingTest, SectionPlaneRecordsItsLinesSolidAndThin) {
  const auto shape = drawing::BuildSectionPlaneShape({0, 0, 0}, {0, 0, 1}, std::nullopt, {});
  OverlayRecorder recorder = UsedRecorder();
  drawing::RecordSectionPlaneShape(recorder, shape, kBlue);
  // The command must exist before it is indexed; std::get then throws, failing the test, if it
  // holds another kind of path.
  ASSERT_EQ(recorder.GetCommands().size(), 1u);
  const auto& lines = std::get<OverlayWorldPath>(recorder.GetCommands()[0]);
  EXPECT_EQ(lines.kind, drawing::kPathSegments);
  EXPECT_EQ(lines.points, shape.lines);
  EXPECT_EQ(lines.style.color, kBlue);
  EXPECT_EQ(lines.style.line_width, 1.0f);
  EXPECT_EQ(lines.style.line_style, 0);
}

// Leader line, dot, white box, then the glyphs moved into the box's padding (doubled at font size 28).
TEST(ShapeRecordingTest, AnnotationRecordsSegmentsFiguresBoxAndText) {
  const auto shape = drawing::BuildLeaderTextShape("Ab", {1, 2, 3}, {0, 0, 1}, ShapeStyleOfSize(28));
  OverlayRecorder recorder = UsedRecorder();
  drawing::RecordAnnotationShape(recorder, shape, kBlue);

  const auto& commands = recorder.GetCommands();
  ASSERT_EQ(commands.size(), 4u);
  const auto& leader = std::get<OverlayWorldPath>(commands[0]);
  // The vector given to the builder is an offset from the first point: (1, 2, 3) plus (0, 0, 1)
  // ends the leader at (1, 2, 4).
  EXPECT_EQ(leader.points, (std::vector<Point>{{1, 2, 3}, {1, 2, 4}}));
  EXPECT_EQ(leader.style.line_width, 1.0f);
  EXPECT_EQ(leader.style.line_style, 0);

  const auto& dot = std::get<OverlayScreenPath>(commands[1]);
  EXPECT_EQ(dot.kind, drawing::kPathTriangles);
  // The dot sits at the leader's start, while the box and the text below are anchored at its end.
  EXPECT_EQ(dot.placement.anchor, (Point{1, 2, 3}));
  EXPECT_EQ(dot.color, kBlue);
  EXPECT_EQ(dot.fill_style, 0);

  const auto& box = std::get<OverlayScreenPath>(commands[2]);
  const Pixel o = shape.label_offset;
  const float w = shape.label_size.x;
  const float h = shape.label_size.y;
  EXPECT_EQ(box.kind, drawing::kPathTriangles);
  // Two triangles that share the diagonal from o to o + (w, h) fill the box.
  const std::vector<Pixel> corners{o, o + Pixel{w, 0}, o + Pixel{w, h}, o, o + Pixel{w, h}, o + Pixel{0, h}};
  EXPECT_EQ(box.points, corners);
  EXPECT_EQ(box.color, (drawing::OverlayColor{1, 1, 1, 0.85f}));
  EXPECT_EQ(box.placement.anchor, (Point{1, 2, 4}));

  const auto& text = std::get<OverlayScreenPath>(commands[3]);
  const std::vector<Pixel> glyphs = drawing::LabelTriangles("Ab", 28, "");
  ASSERT_EQ(text.points.size(), glyphs.size());
  // Float sums depend on their grouping, so for the exact comparison below the padding and the
  // offset are added first and each glyph point after that.
  const Pixel text_origin = Pixel{8, 2} + o;
  for (size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(text.points[i], glyphs[i] + text_origin);
  EXPECT_EQ(text.color, kBlue);
  EXPECT_EQ(text.placement, box.placement);

  // Recording the label must leave the default placement behind, or later screen paths would be
  // anchored at this label.
  EXPECT_EQ(recorder.GetScreenPlacement(), drawing::ScreenPlacement{});
}

TEST(ShapeRecordingTest, ScreenTextRecordsOnlyItsLabel) {
  const auto shape = drawing::BuildScreenTextShape("Note", {0.5f, 0.25f}, ShapeStyleOfSize(14));
  OverlayRecorder recorder;
  drawing::RecordAnnotationShape(recorder, shape, kBlue);
  const auto& commands = recorder.GetCommands();
  // Without a leader there is no line and no dot, so the box comes first and the text second.
  ASSERT_EQ(commands.size(), 2u);
  const auto& box = std::get<OverlayScreenPath>(commands[0]);
  EXPECT_EQ(box.points.front(), (Pixel{0, 0}));
  // There is no world anchor; the pair given to the builder places the label instead.
  EXPECT_EQ(box.placement, (drawing::ScreenPlacement{std::nullopt, {0.5f, 0.25f}}));
  EXPECT_EQ(std::get<OverlayScreenPath>(commands[1]).points.size(), drawing::LabelTriangles("Note", 14, "").size());
}

TEST(ShapeRecordingTest, HighlightOutlinesTheLabelBoxWithoutFillOrText) {
  const auto shape = drawing::BuildLeaderTextShape("Ab", {1, 2, 3}, {0, 0, 1}, ShapeStyleOfSize(14));
  OverlayRecorder recorder = UsedRecorder();
  drawing::RecordAnnotationHighlight(recorder, shape, kBlue);

  const auto& commands = recorder.GetCommands();
  // Leader, dot and outline: the filled box and the glyphs of the plain recording are left out.
  ASSERT_EQ(commands.size(), 3u);
  // Twice the width that the plain recording gives the leader.
  EXPECT_EQ(std::get<OverlayWorldPath>(commands[0]).style.line_width, 2.0f);
  EXPECT_EQ(std::get<OverlayScreenPath>(commands[1]).kind, drawing::kPathTriangles);
  const auto& outline = std::get<OverlayScreenPath>(commands[2]);
  const Pixel o = shape.label_offset;
  const Pixel w{shape.label_size.x, 0};
  const Pixel h{0, shape.label_size.y};
  EXPECT_EQ(outline.kind, drawing::kPathSegments);
  // Segments take two points each, so the four sides need eight, every corner appearing twice and
  // the last side returning to o.
  EXPECT_EQ(outline.points, (std::vector<Pixel>{o, o + w, o + w, o + w + h, o + w + h, o + h, o + h, o}));
  EXPECT_EQ(outline.color, kBlue);
  EXPECT_EQ(outline.line_width, 2.0f);
  EXPECT_EQ(outline.placement.anchor, (Point{1, 2, 4}));
  EXPECT_EQ(recorder.GetScreenPlacement(), drawing::ScreenPlacement{});
}

}  // namespace
