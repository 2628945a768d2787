// A depth image with the view that samples it and the view that renders into it: the shadow map and its fallback.
#pragma once

#include <string>

#include "gfx/Handles.h"

namespace render::detail {

struct DepthMap {
  gfx::Image image;
  gfx::View texture_view;
  gfx::View depth_view;
};

// A square single-sample 32-bit float depth image of `size` texels a side with its two views; check it with
// IsUsable, since any of the three may have been refused.
[[nodiscard]] DepthMap MakeDepthMap(int size, std::string label);
[[nodiscard]] bool IsUsable(const DepthMap& map);
// Safe for a map that was never made and after the device is gone; leaves every id 0.
void DestroyDepthMap(DepthMap& map);

}  // namespace render::detail
