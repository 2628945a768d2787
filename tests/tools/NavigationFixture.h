// A bare view for the camera tests: a camera and a viewport size, no model.
#pragma once

#include <gtest/gtest.h>

#include "foundation/camera/Camera.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Size.h"
#include "viewport/View.h"

namespace tools::test {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// Compares axis by axis, so a failure shows which component is off. The tolerance is absolute and
// applies to each axis alone.
inline void ExpectNear(const V3& actual, const V3& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const P3& actual, const P3& expected, double tolerance = 1e-9) {
  ExpectNear(cgmath::AsVector(actual), cgmath::AsVector(expected), tolerance);
}

struct NavigationView : viewport::View {
  // The default size puts the centre of the view at {100, 50}, where many of the tool tests press.
  explicit NavigationView(const camera::Camera& camera, cgmath::Size<int32_t> size = {200, 100}) {
    SetViewportSize(size, size, 1);
    // Replaces the whole camera in place through the returned reference.
    GetCamera() = camera;
  }
};

}  // namespace tools::test
