// The camera value: eye, target, up, projection flag and field of view, stored exactly as given.
#pragma once

#include "foundation/cgmath/Point.h"

namespace camera {

// A plain value: nothing is validated when a camera is made or changed; a projection checks it when one is made.
class Camera {
 public:
  // Three units from the origin, 15 degrees above the XY plane, halfway between +X and -Y, looking at the origin.
  Camera() = default;

  static Camera MakeCamera(const cgmath::Point3<double>& eye, const cgmath::Point3<double>& target,
                           const cgmath::Vector3<double>& up, bool perspective, double field_of_view) {
    Camera camera;
    camera.SetEyeTargetUp(eye, target, up);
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
  // Vertical field of view in degrees; also sets the extent of a parallel view.
  double FieldOfView() const { return field_of_view_; }

  void SetEye(const cgmath::Point3<double>& eye) { eye_ = eye; }
  void SetTarget(const cgmath::Point3<double>& target) { target_ = target; }
  void SetUp(const cgmath::Vector3<double>& up) { up_ = up; }
  void SetPerspective(bool perspective) { perspective_ = perspective; }
  void SetFieldOfView(double field_of_view) { field_of_view_ = field_of_view; }
  void SetEyeTargetUp(const cgmath::Point3<double>& eye, const cgmath::Point3<double>& target,
                      const cgmath::Vector3<double>& up) {
    eye_ = eye;
    target_ = target;
    up_ = up;
  }

  friend bool operator==(const Camera&, const Camera&) = default;

 private:
  cgmath::Point3<double> eye_{2.049038106, -2.049038106, 0.776457135};
  cgmath::Point3<double> target_{0, 0, 0};
  cgmath::Vector3<double> up_{0, 0, 1};
  bool perspective_ = true;
  double field_of_view_ = 45.0;
};

}  // namespace camera
