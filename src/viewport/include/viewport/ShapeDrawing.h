// Drawing section-plane and annotation shapes into a view's overlay, as the tools do for previews and hover
// highlights. Each records exactly what its drawing::Record... twin records into a recorder.
#pragma once

#include "drawing/AnnotationShape.h"
#include "drawing/OverlayCommand.h"
#include "drawing/SectionPlaneShape.h"
#include "viewport/View.h"

namespace viewport {

void DrawSectionPlaneShape(ToolView& view, const drawing::SectionPlaneShape& shape, const drawing::OverlayColor& color);
void DrawAnnotationShape(ToolView& view, const drawing::AnnotationShape& shape, const drawing::OverlayColor& color);
void DrawAnnotationHighlight(ToolView& view, const drawing::AnnotationShape& shape, const drawing::OverlayColor& color);

}  // namespace viewport
