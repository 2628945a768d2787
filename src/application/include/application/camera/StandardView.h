// Turning a camera to one of the standard views around its target.
#pragma once

#include <cstdint>

#include "foundation/camera/Camera.h"

namespace application {

// Any value outside the list turns to the iso view.
enum class StandardView : int32_t { kIso = 0, kTop = 1, kBottom = 2, kFront = 3, kBack = 4, kLeft = 5, kRight = 6 };

// Keeps the target and the eye's distance from it; sets the eye's direction and the up vector. Nothing happens
// when the eye sits on the target or the distance is not finite.
void SetStandardView(camera::Camera& camera, StandardView view);

}  // namespace application
