// The labels and images the tools recorded into the view this frame, as the interface draws them over the viewport.
#pragma once

#include "application/presentation/PresentationState.h"

namespace viewport {
class ToolView;
}  // namespace viewport

namespace application {

// Appends a screen label per label command and an overlay image per image command. A world-space image is cut into
// an 8 by 8 grid whose cells are dropped where a corner cannot be projected (behind the camera, say).
void PresentOverlays(PresentationState& state, const viewport::ToolView& view);

}  // namespace application
