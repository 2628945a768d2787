// The camera value: eye, target, up, projection flag and field of view, stored exactly as given.
#pragma once

#include "foundation/cgmath/Point.h"

namespace viewport {

// A plain value: nothing is validated when a camera is made; its users check what they rely on.
class Camera {
 public:
  static Camera MakeCamera(const cgmath::Point3<double>& eye, const cgmath::Point3<double>& target,
                           const cgmath::Vector3<double>& up, bool perspective, double field_of_view) {
    Camera camera;
    camera.eye_ = eye;
    camera.target_ = target;
    camera.up_ = up;
    camera.perspective_ = perspective;
    camera.field_of_view_ = field_of_view;
    return camera;
  }

  const cgmath::Point3<double>& Eye() const { return eye_; }
  const cgmath::Point3<double>& Target() const { return target_; }
  // Need not be unit length nor orthogonal to the view direction.
  const cgmath::Vector3<double>& Up() const { return up_; }
  // True for a perspective projection, false for a parallel one.
  bool IsPerspective() const { return perspective_; }
  // Vertical field of view in degrees.
  double FieldOfView() const { return field_of_view_; }

 private:
  Camera() = default;

  cgmath::Point3<double> eye_;
  cgmath::Point3<double> target_;
  cgmath::Vector3<double> up_;
  bool perspective_ = true;
  double field_of_view_ = 0;
};

}  // namespace viewport
