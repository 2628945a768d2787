// The test every stored placement transformation passes.
#pragma once

#include "foundation/cgmath/Affine3.h"

namespace model::detail {

// All twelve numbers finite and the linear part's determinant finite and larger than 1e-15 in magnitude; no
// limit on scale or shear, and mirrors pass.
[[nodiscard]] bool IsFiniteInvertible(const cgmath::Affine3<double>& transformation);

}  // namespace model::detail
