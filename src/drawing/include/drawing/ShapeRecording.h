// Recording section-plane and annotation shapes into an overlay, in the caller's colour.
#pragma once

#include "drawing/AnnotationShape.h"
#include "drawing/OverlayRecorder.h"
#include "drawing/SectionPlaneShape.h"

namespace drawing {

// The shape's lines, one pixel wide and solid.
void RecordSectionPlaneShape(OverlayRecorder& recorder, const SectionPlaneShape& shape, const OverlayColor& color);

// Segments and figures in `color`, then the label box filled in translucent white with the label's glyphs on it.
// Leaves the recorder's screen placement at the default.
void RecordAnnotationShape(OverlayRecorder& recorder, const AnnotationShape& shape, const OverlayColor& color);

// Segments and figures two pixels wide in `color` with the outline of the label box: no box fill, no text.
// Leaves the recorder's screen placement at the default.
void RecordAnnotationHighlight(OverlayRecorder& recorder, const AnnotationShape& shape, const OverlayColor& color);

}  // namespace drawing
