// The out-of-line operations of Affine3, with their fixed arithmetic.
#include "foundation/cgmath/Affine3.h"

#include <cmath>
#include <numbers>

namespace cgmath {

// Builds, chains and inverts affine maps held as three axis columns plus a translation.
// TransformVector applies the columns alone, so each translation is worked out separately. A zero
// determinant isn't rejected by the inverse: its entries come out non-finite.
template <typename T>
Affine3<T> Affine3<T>::Inverse() const {
  const std::array<T, 12> m = ToArray();
  const T r = T(1) / Determinant();
  // Adjugate times 1/det, in the same column order.
  const Vector3<T> x{(m[4] * m[8] - m[5] * m[7]) * r, (m[2] * m[7] - m[1] * m[8]) * r, (m[1] * m[5] - m[2] * m[4]) * r};
  const Vector3<T> y{(m[5] * m[6] - m[3] * m[8]) * r, (m[0] * m[8] - m[2] * m[6]) * r, (m[2] * m[3] - m[0] * m[5]) * r};
  const Vector3<T> z{(m[3] * m[7] - m[4] * m[6]) * r, (m[1] * m[6] - m[0] * m[7]) * r, (m[0] * m[4] - m[1] * m[3]) * r};
  Affine3 inverse{x, y, z, {}};
  // Solving q = A·p + t gives p = A⁻¹·q - A⁻¹·t, so the inverted axes must be in place first.
  inverse.translation_ = -inverse.TransformVector(translation_);
  return inverse;
}

// Applies `inner` first: scaling by 2 then moving by 1, composed with a move of 3, moves by 2·3 +
// 1 = 7.
template <typename T>
Affine3<T> Affine3<T>::Compose(const Affine3& inner) const {
  return {TransformVector(inner.x_axis_), TransformVector(inner.y_axis_), TransformVector(inner.z_axis_),
          TransformVector(inner.translation_) + translation_};
}

template <typename T>
BBox3<T> Affine3<T>::TransformBox(const BBox3<T>& box) const {
  BBox3<T> result;
  // Min and max alone would miss extremes: turned 45° about Z, the other corners set the X range.
  for (int corner = 0; corner < 8; ++corner) result.Grow(TransformPoint(box.Corner(corner)));
  return result;
}

template <typename T>
Affine3<T> Affine3<T>::Rotation(const Point3<T>& point, const Vector3<T>& axis, T degrees) {
  // A zero axis gives NaN here.
  const Vector3<T> n = axis / Length(axis);
  const T theta = degrees / T(180) * std::numbers::pi_v<T>;
  const T c = std::cos(theta);
  const T s = std::sin(theta);
  const T t = T(1) - c;
  const Vector3<T> x{c + n.x * n.x * t, n.x * n.y * t + n.z * s, n.x * n.z * t - n.y * s};
  const Vector3<T> y{n.y * n.x * t - n.z * s, c + n.y * n.y * t, n.y * n.z * t + n.x * s};
  const Vector3<T> z{n.z * n.x * t + n.y * s, n.z * n.y * t - n.x * s, c + n.z * n.z * t};
  Affine3 rotation{x, y, z, {}};
  // Keeps `point` fixed: (1,0,0) turned 90° about +Z lands on (0,1,0), so the translation is
  // (1,-1,0).
  rotation.translation_ = AsVector(point) - rotation.TransformVector(AsVector(point));
  return rotation;
}

// The bodies live here, so another scalar type needs its own instantiation to link.
template class Affine3<double>;

}  // namespace cgmath
