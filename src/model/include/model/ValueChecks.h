// The value checks the model applies to scenes and placements, public so that importers can test values before
// handing them to the builder and apply the same rule.
#pragma once

#include "foundation/cgmath/Affine3.h"

namespace model {

struct Scene;

// A usable camera (the name is not looked at): finite eye, target and up; field of view in (0, 180) degrees; eye and
// target apart; up not zero and not parallel to the view direction. The projection flag is not checked.
[[nodiscard]] bool IsValidSceneCamera(const Scene& scene);

// All twelve numbers finite and the linear part's determinant finite and larger than 1e-15 in magnitude; no
// limit on scale or shear, and mirrors pass.
[[nodiscard]] bool IsFiniteInvertible(const cgmath::Affine3<double>& transformation);

}  // namespace model
