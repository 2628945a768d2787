// The gate every camera passes before the view takes it.
#pragma once

#include <expected>

#include "application/document/DocumentError.h"
#include "foundation/camera/Camera.h"

namespace application {

// Code 4 when a value is not finite, the view direction or up vector is degenerate or parallel, or the field of
// view lies outside (0, 180) degrees. The projection flag may hold anything.
[[nodiscard]] std::expected<void, document::DocumentError> ValidateCamera(const camera::Camera& camera);

}  // namespace application
