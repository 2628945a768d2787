// What the shadow and view passes read of a frame beyond its plain switches.
#pragma once

#include <optional>

#include "detail/UploadedScene.h"
#include "drawing/FrameSnapshot.h"
#include "foundation/cgmath/BBox3.h"

namespace render::detail {

[[nodiscard]] inline bool IsPhysicallyBased(const drawing::FrameSnapshot& frame) {
  return frame.shading_mode == 1;
}

// The box of what the frame shows, by its hidden-geometry and hidden-instance switches.
[[nodiscard]] inline const std::optional<cgmath::BBox3<double>>& SceneBoxOf(const UploadedScene& scene,
                                                                            const drawing::FrameSnapshot& frame) {
  return scene.scene_boxes[(frame.hidden_geometry ? 1 : 0) + (frame.hidden_objects ? 2 : 0)];
}

}  // namespace render::detail
