// The view's overlay is a recorder like any other, so the recording functions serve it unchanged.
#include "viewport/ShapeDrawing.h"

#include "drawing/ShapeRecording.h"

namespace viewport {

void DrawSectionPlaneShape(ToolView& view, const drawing::SectionPlaneShape& shape,
                           const drawing::OverlayColor& color) {
  drawing::RecordSectionPlaneShape(view.Overlay(), shape, color);
}

void DrawAnnotationShape(ToolView& view, const drawing::AnnotationShape& shape, const drawing::OverlayColor& color) {
  drawing::RecordAnnotationShape(view.Overlay(), shape, color);
}

void DrawAnnotationHighlight(ToolView& view, const drawing::AnnotationShape& shape,
                             const drawing::OverlayColor& color) {
  drawing::RecordAnnotationHighlight(view.Overlay(), shape, color);
}

}  // namespace viewport
