// The camera part of the way through a glide between two cameras.
#pragma once

#include <cstdint>

#include "foundation/camera/Camera.h"

namespace application {

inline constexpr int32_t kGlideStraight = 0;
inline constexpr int32_t kGlideOrbit = 1;

// Eased over `fraction` (clamped to 0..1). The orbit mode swings the eye the shorter way around the moving target
// and changes the distance geometrically; any other mode moves every value along a line. A camera whose eye sits on
// its target has no direction to swing, so such a glide goes straight. The perspective flag changes at the end.
camera::Camera InterpolateCamera(const camera::Camera& from, const camera::Camera& to, double fraction, int32_t mode);

}  // namespace application
