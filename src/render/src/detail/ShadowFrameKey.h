// The shadow key a frame asks for.
#pragma once

#include "detail/ShadowKey.h"
#include "drawing/FrameSnapshot.h"

namespace render::detail {

// The camera and active path take part only when `any_camera_facing`: camera-facing instances turn with the camera,
// and so do their shadows.
[[nodiscard]] ShadowKey MakeShadowKey(const drawing::FrameSnapshot& frame, bool any_camera_facing);

}  // namespace render::detail
