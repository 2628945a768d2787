// Where the six half-axes of the reference axes run on screen.
#pragma once

#include <array>
#include <cstddef>

#include "foundation/cgmath/Affine3.h"
#include "render/ViewConstants.h"

namespace render {

inline constexpr size_t kAxesVertexCount = 12;

// Normalised device positions: vertex 2k is the projected origin, 2k + 1 the end of the k-th half
// (+x, -x, +y, -y, +z, -z). A half ends at its vanishing point when that lies in view ahead of the origin, else at
// the viewport border; a half pointing at the eye has no screen direction and stays at the origin.
// An origin behind the eye is projected as it is: the result is then not meaningful.
using AxesEndpoints = std::array<std::array<float, 2>, kAxesVertexCount>;

[[nodiscard]] AxesEndpoints ComputeAxesEndpoints(const ViewConstants& view, const cgmath::Affine3<double>& axes_frame);

}  // namespace render
