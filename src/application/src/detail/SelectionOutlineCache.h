// The selection highlight's cache of content outlines, kept out of the public header with the kernel's type.
#pragma once

#include "application/presentation/SelectionOverlay.h"
#include "model/ContentOutline.h"

namespace application {

struct SelectionOverlay::OutlineCache {
  model::ContentOutlineCache outlines;
};

}  // namespace application
