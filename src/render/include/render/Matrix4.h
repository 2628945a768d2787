// The 4 x 4 single-precision matrix the GPU reads, column by column, and the other conversions to its precision.
#pragma once

#include <array>

#include "foundation/cgmath/Affine3.h"

namespace render {

// Element (row r, column c) is at index 4 c + r.
using Matrix4 = std::array<float, 16>;

inline constexpr Matrix4 kIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The linear part's three columns with fourth component 0, then the translation with fourth component 1.
Matrix4 ToFloatMatrix(const cgmath::Affine3<double>& transform);

// A world point as the GPU reads it.
[[nodiscard]] inline std::array<float, 3> ToFloatPoint(const cgmath::Point3<double>& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)};
}

// The adjugate divided by the determinant, in single precision; a singular matrix gives non-finite entries.
Matrix4 InvertMatrix(const Matrix4& m);

}  // namespace render
