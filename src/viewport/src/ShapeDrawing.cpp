// The view's overlay is a recorder like any other, so the recording functions serve it unchanged.
#include "viewport/ShapeDrawing.h"

#include "drawing/ShapeRecording.h"

namespace drawing {

void DrawSectionPlaneShape(viewport::ToolView& view, const SectionPlaneShape& shape, const OverlayColor& color) {
  RecordSectionPlaneShape(view.Overlay(), shape, color);
}

void DrawAnnotationShape(viewport::ToolView& view, const AnnotationShape& shape, const OverlayColor& color) {
  RecordAnnotationShape(view.Overlay(), shape, color);
}

void DrawAnnotationHighlight(viewport::ToolView& view, const AnnotationShape& shape, const OverlayColor& color) {
  RecordAnnotationHighlight(view.Overlay(), shape, color);
}

}  // namespace drawing
