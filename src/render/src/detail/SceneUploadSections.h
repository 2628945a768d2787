// The overlay commands that draw a scene's section cuts: the outline, the fill, and the fill seen through.
#pragma once

#include <span>

#include "drawing/OverlayCommand.h"
#include "foundation/cgmath/Point.h"

namespace render::detail {

struct SectionCommands {
  drawing::OverlayCommands outline;
  drawing::OverlayCommands fill;
  drawing::OverlayCommands translucent_fill;  // the fill at half its alpha
};

// One world path per list while either point list is not empty, even when its own list is; all three lists stay
// empty otherwise. `lines` are segment pairs, `fill` triangles.
[[nodiscard]] SectionCommands BuildSectionCommands(std::span<const cgmath::Point3<double>> lines,
                                                   std::span<const cgmath::Point3<double>> fill);

}  // namespace render::detail
