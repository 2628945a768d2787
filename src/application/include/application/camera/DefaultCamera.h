// The first camera of a model that stores none.
#pragma once

#include <optional>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/BBox3.h"

namespace application {

// Looks at the origin from the front right, 15 degrees above the ground, far enough for a sphere around the
// origin to fit a 45 degree perspective view of the given width over height: radius 5 without a box, else the
// farthest box corner. The caller fits a loaded model's box into the visible rectangle afterwards.
camera::Camera MakeDefaultCamera(const std::optional<cgmath::BBox3<double>>& box, double aspect);

}  // namespace application
