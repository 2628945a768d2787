// What the session hands the program each frame: what the interface shows and what the viewport draws over the
// model.
#pragma once

#include "application/presentation/PresentationState.h"
#include "drawing/FrameSnapshot.h"

namespace application {

struct SessionFrame {
  PresentationState presentation;
  drawing::FrameSnapshot viewport;
};

}  // namespace application
