/*
 * Checks which cameras ValidateCamera accepts and which message it gives for the others.
 * Finiteness of the eye, target and up vector is tested before the geometry, and cases with two
 * faults pin that order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "application/camera/CameraValidation.h"

namespace application::camera_validation_test {
namespace {

using camera::Camera;
using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const char* kNotFinite = "Camera values must be finite.";
// One message covers three faults: a direction of no usable length, an up vector that is zero or
// along the view, and a field of view not strictly between 0 and 180.
constexpr const char* kDegenerate = "Camera must have a valid direction, up vector, and field of view.";

Camera Look(P eye, P target, V up, double fov = 45, bool perspective = true) {
  return Camera::MakeCamera(eye, target, up, perspective, fov);
}

TEST(CameraValidationTest, AcceptsUsableCamerasOfEitherProjection) {
  // The second and third cases probe the limits: a distance of 1e-9 passes here while 1e-11 is
  // refused below, and 179.9 degrees is still a valid field of view.
  const Camera cases[] = {
      Camera{},
      Look({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 45, false),
      Look({0, 0, 0}, {0, 0, 1e-9}, {1e-9, 0, 0}, 179.9),
      // Up need not be at right angles to the view direction.
      Look({0, 0, 10}, {0, 0, 0}, {0.01, 0, 1}, 0.01),
  };
  for (const Camera& camera : cases) EXPECT_TRUE(ValidateCamera(camera).has_value());
}

TEST(CameraValidationTest, RefusesWithTheFirstFailingCheck) {
  // Finite values can still fail the geometry: eyes and targets at -1e200 and 1e200 are finite,
  // but the squared length between them overflows to infinity. A NaN field of view is reported as
  // degenerate, since the finiteness message covers only the points and the up vector.
  const struct {
    const char* name;
    Camera camera;
    const char* message;
  } cases[] = {
      {"NaN eye", Look({kNan, 0, 0}, {0, 0, 0}, {0, 0, 1}), kNotFinite},
      {"infinite target", Look({0, -1, 0}, {0, 0, -kInf}, {0, 0, 1}), kNotFinite},
      {"infinite up with no direction", Look({0, 0, 0}, {0, 0, 0}, {0, kInf, 1}), kNotFinite},
      {"eye on target", Look({1, 2, 3}, {1, 2, 3}, {0, 0, 1}), kDegenerate},
      {"direction too short", Look({0, 0, 0}, {1e-11, 0, 0}, {0, 0, 1}), kDegenerate},
      {"direction overflows", Look({-1e200, 0, 0}, {1e200, 0, 0}, {0, 0, 1}), kDegenerate},
      {"zero up", Look({0, -1, 0}, {0, 0, 0}, {0, 0, 0}), kDegenerate},
      {"up along the view", Look({0, -1, 0}, {0, 0, 0}, {0, -2, 0}), kDegenerate},
      {"up nearly along the view", Look({0, -1, 0}, {0, 0, 0}, {1e-11, 1, 0}), kDegenerate},
      {"zero field of view", Look({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, 0), kDegenerate},
      {"field of view 180", Look({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, 180), kDegenerate},
      {"negative field of view", Look({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, -45), kDegenerate},
      {"NaN field of view", Look({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, kNan), kDegenerate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = ValidateCamera(c.camera);
    // Must stop the test on failure, because reading the error of a result that holds a value is
    // undefined.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (document::DocumentError{document::DocumentError::kRejected, c.message}));
  }
}

}  // namespace
}  // namespace application::camera_validation_test
