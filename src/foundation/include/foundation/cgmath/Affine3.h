// Affine transform: a 3x3 linear part stored as the images of the unit axes, then the translation.
#pragma once

#include <array>

#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace cgmath {

template <typename T>
class Affine3 {
 public:
  // The identity.
  constexpr Affine3() = default;
  constexpr Affine3(const Vector3<T>& x_axis, const Vector3<T>& y_axis, const Vector3<T>& z_axis,
                    const Vector3<T>& translation)
      : x_axis_(x_axis), y_axis_(y_axis), z_axis_(z_axis), translation_(translation) {}

  static constexpr Affine3 Translation(const Vector3<T>& t) { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, t}; }
  static constexpr Affine3 Scaling(T sx, T sy, T sz) { return {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}, {}}; }
  // The rotation about the line through `point` along `axis`, right-handed, by `degrees`.
  static Affine3 Rotation(const Point3<T>& point, const Vector3<T>& axis, T degrees);

  // The twelve values in stored order: x axis, y axis, z axis, translation.
  static constexpr Affine3 FromArray(const std::array<T, 12>& m) {
    return {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}, {m[9], m[10], m[11]}};
  }
  constexpr std::array<T, 12> ToArray() const {
    return {x_axis_.x, x_axis_.y, x_axis_.z, y_axis_.x,      y_axis_.y,      y_axis_.z,
            z_axis_.x, z_axis_.y, z_axis_.z, translation_.x, translation_.y, translation_.z};
  }

  const Vector3<T>& XAxis() const { return x_axis_; }
  const Vector3<T>& YAxis() const { return y_axis_; }
  const Vector3<T>& ZAxis() const { return z_axis_; }
  const Vector3<T>& Translation() const { return translation_; }
  // Whether the linear part is exactly the identity, so that the transform only adds its translation.
  constexpr bool IsTranslationOnly() const {
    return x_axis_ == Vector3<T>{1, 0, 0} && y_axis_ == Vector3<T>{0, 1, 0} && z_axis_ == Vector3<T>{0, 0, 1};
  }

  Vector3<T> TransformVector(const Vector3<T>& v) const { return x_axis_ * v.x + y_axis_ * v.y + z_axis_ * v.z; }
  Point3<T> TransformPoint(const Point3<T>& p) const { return AsPoint(TransformVector(AsVector(p)) + translation_); }
  Point3<T> operator()(const Point3<T>& p) const { return TransformPoint(p); }

  // Determinant of the linear part, expanded along the first row in this exact order: the kernel's invertibility and
  // orientation checks compare it against thresholds, so its rounding must match the one the inverse uses.
  T Determinant() const {
    const Vector3<T>& x = x_axis_;
    const Vector3<T>& y = y_axis_;
    const Vector3<T>& z = z_axis_;
    return x.x * (y.y * z.z - y.z * z.y) - y.x * (x.y * z.z - x.z * z.y) + z.x * (x.y * y.z - x.z * y.y);
  }

  // No singularity test: a zero determinant yields non-finite entries, so callers that may hold one test first.
  Affine3 Inverse() const;
  // This after `inner`: `inner` applies first.
  Affine3 Compose(const Affine3& inner) const;
  // The axis-aligned box of the eight transformed corners.
  BBox3<T> TransformBox(const BBox3<T>& box) const;

  friend bool operator==(const Affine3&, const Affine3&) = default;

 private:
  Vector3<T> x_axis_{1, 0, 0};
  Vector3<T> y_axis_{0, 1, 0};
  Vector3<T> z_axis_{0, 0, 1};
  Vector3<T> translation_{};
};

extern template class Affine3<double>;

}  // namespace cgmath
