// The light of one drawn frame: the sun while its switch is on, else a headlight that follows the viewer.
#pragma once

#include "drawing/FrameSnapshot.h"
#include "render/ModelUniforms.h"
#include "render/ViewConstants.h"

namespace render::detail {

[[nodiscard]] FrameLight MakeFrameLight(const drawing::FrameSnapshot& frame, const ViewConstants& view);

}  // namespace render::detail
