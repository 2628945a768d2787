// Recording section-plane and annotation shapes: style first, then world segments, screen figures and the label.
#include "drawing/ShapeRecording.h"

#include "drawing/LabelTriangles.h"

namespace drawing {

namespace {

using Pixel = cgmath::Point2<float>;

// Replays finished shapes into an OverlayRecorder. Because the recorder copies its current state
// into each command, every function sets colour, width and placement ahead of the paths that use
// them. The annotation functions put the default placement back at the end, while colour and line
// settings stay changed for the caller.
constexpr OverlayColor kLabelBoxColor{1.0f, 1.0f, 1.0f, 0.85f};
// Must equal the font size that AnnotationShape::SetLabel divides by, or the text shifts inside
// its box.
constexpr float kUnpaddedFontSize = 14;

void RecordShapeStyle(OverlayRecorder& recorder, const OverlayColor& color, float line_width) {
  recorder.SetColor(color);
  recorder.SetLineWidth(line_width);
  recorder.SetLineStyle(0);
  recorder.SetFillStyle(0);
}

void RecordSegmentsAndFigures(OverlayRecorder& recorder, const AnnotationShape& shape) {
  if (!shape.segments.empty()) recorder.AddLineList(shape.segments);
  for (const AnnotationFigure& figure : shape.figures) {
    recorder.SetScreenPlacement(figure.placement);
    recorder.AddScreenPath(kPathTriangles, figure.triangles);
  }
}

}  // namespace

void RecordSectionPlaneShape(OverlayRecorder& recorder, const SectionPlaneShape& shape, const OverlayColor& color) {
  recorder.SetColor(color);
  recorder.SetLineWidth(1);
  recorder.SetLineStyle(0);
  recorder.AddLineList(shape.lines);
}

void RecordAnnotationShape(OverlayRecorder& recorder, const AnnotationShape& shape, const OverlayColor& color) {
  RecordShapeStyle(recorder, color, 1);
  RecordSegmentsAndFigures(recorder, shape);
  recorder.SetScreenPlacement(shape.label_placement);

  const Pixel o = shape.label_offset;
  const Pixel w{shape.label_size.x, 0};
  const Pixel h{0, shape.label_size.y};
  // Two triangles that share the diagonal from o to o + w + h.
  const Pixel box[] = {o, o + w, o + w + h, o, o + w + h, o + h};
  recorder.SetColor(kLabelBoxColor);
  // Recorded ahead of the glyphs, so drawing in command order puts the text over the box.
  recorder.AddScreenPath(kPathTriangles, box);

  // The text starts inside the box's padding, which grows with the font size.
  const float pad = shape.font_size / kUnpaddedFontSize;
  // Half of the padding SetLabel added: 4 of 8 pixels on the left and 1 of 2 at the top for font
  // size 14.
  const Pixel text_origin = Pixel{4 * pad, pad} + o;
  std::vector<Pixel> glyphs = LabelTriangles(shape.label, shape.font_size, shape.font_family);
  for (Pixel& point : glyphs) point = point + text_origin;
  recorder.SetColor(color);
  recorder.AddScreenPath(kPathTriangles, glyphs);
  // Without this, later screen paths would still hang on this label's anchor.
  recorder.SetScreenPlacement(ScreenPlacement{});
}

void RecordAnnotationHighlight(OverlayRecorder& recorder, const AnnotationShape& shape, const OverlayColor& color) {
  RecordShapeStyle(recorder, color, 2);
  RecordSegmentsAndFigures(recorder, shape);
  recorder.SetScreenPlacement(shape.label_placement);
  const Pixel o = shape.label_offset;
  const Pixel w{shape.label_size.x, 0};
  const Pixel h{0, shape.label_size.y};
  // Four separate segments as point pairs, so each corner appears twice. The highlight leaves out
  // the label's fill and glyphs.
  const Pixel outline[] = {o, o + w, o + w, o + w + h, o + w + h, o + h, o + h, o};
  recorder.AddScreenPath(kPathSegments, outline);
  recorder.SetScreenPlacement(ScreenPlacement{});
}

}  // namespace drawing
