// Turns of camera-facing component instances about their own Z axis, recomputed from the camera wherever shown.
#pragma once

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"

namespace camera {

// The turn R that brings the front (the -Y side) of `instance` onto the view direction, about the instance's own Z axis
// through its origin. The instance is shown as R after `instance`, both in the camera's frame. Degenerate input (a
// zero or non-finite Z axis, an X axis along Z, no view direction across the axis) gives the identity.
cgmath::Affine3<double> FaceCameraTransform(const cgmath::Affine3<double>& instance, const camera::Camera& camera);

// The transform to use in place of `outer` for an instance shown turned by `turn`: afterwards the instance has the
// origin, axis and front direction that `outer` after `instance` gives, while `outer` acts on the turned instance.
// A fresh turn is then computed for the result after `instance`.
cgmath::Affine3<double> FaceCameraTransformUnder(const cgmath::Affine3<double>& outer,
                                                 const cgmath::Affine3<double>& turn,
                                                 const cgmath::Affine3<double>& instance);

// A box holding `box` under any turn about the instance's Z axis, padded by a tiny tolerance, so bounds need not
// follow the camera. `box` is already in the instance transform's output frame. A zero axis returns `box` unchanged.
cgmath::BBox3<double> FaceCameraBounds(const cgmath::Affine3<double>& instance, const cgmath::BBox3<double>& box);

}  // namespace camera
