// Drawing section-plane and annotation shapes into a view's overlay, as the tools do for previews and hover
// highlights. Each records exactly what its drawing::Record... twin records into a recorder.
#pragma once

#include "drawing/AnnotationShape.h"
#include "drawing/OverlayCommand.h"
#include "drawing/SectionPlaneShape.h"
#include "viewport/View.h"

namespace drawing {

void DrawSectionPlaneShape(viewport::ToolView& view, const SectionPlaneShape& shape, const OverlayColor& color);
void DrawAnnotationShape(viewport::ToolView& view, const AnnotationShape& shape, const OverlayColor& color);
void DrawAnnotationHighlight(viewport::ToolView& view, const AnnotationShape& shape, const OverlayColor& color);

}  // namespace drawing
