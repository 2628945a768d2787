// A camera as five consecutive native arguments or array elements: eye, target, up, perspective, field of view.
// Every camera that reaches the model or the export view from a script or a plugin passes the same check.
#pragma once

#include <array>
#include <cstddef>

#include "foundation/camera/Camera.h"
#include "scripting/Call.h"

namespace scripting {

// Reads the five arguments from `base` on, last first, then checks them: a finite view direction longer than 1e-9,
// an up direction whose cross product with it is longer than 1e-9, and a field of view strictly between 0 and 180
// degrees, else RangeError; then, for a camera that passes, eye and target within the camera range, else RangeError
// with the range's message.
camera::Camera ReadCamera(const Call& call, size_t base);

// The five values as JavaScript values: three new [x, y, z] arrays, a boolean and a number.
std::array<Value, 5> MakeCameraValues(Call& call, const camera::Camera& camera);

}  // namespace scripting
