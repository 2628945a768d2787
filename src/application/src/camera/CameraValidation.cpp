// Camera checks: finite values first, then a usable direction, up vector and field of view.
#include "application/camera/CameraValidation.h"

#include <cmath>

namespace application {
namespace {

// Squared lengths below this count as zero; the cross product is compared relative to both lengths.
constexpr double kMinSquaredLength = 1e-20;

bool IsUsableGeometry(const camera::Camera& camera) {
  const cgmath::Vector3<double> direction = camera.Target() - camera.Eye();
  const double direction_squared = cgmath::LengthSquared(direction);
  const double up_squared = cgmath::LengthSquared(camera.Up());
  if (!std::isfinite(direction_squared) || !(direction_squared > kMinSquaredLength)) return false;
  if (!std::isfinite(up_squared) || !(up_squared > kMinSquaredLength)) return false;
  const double side_squared = cgmath::LengthSquared(cgmath::Cross(direction, camera.Up()));
  if (!std::isfinite(side_squared) || !(side_squared > kMinSquaredLength * direction_squared * up_squared)) {
    return false;
  }
  const double fov = camera.FieldOfView();
  return std::isfinite(fov) && fov > 0 && fov < 180;
}

}  // namespace

std::expected<void, document::DocumentError> ValidateCamera(const camera::Camera& camera) {
  if (!cgmath::IsFinite(camera.Eye()) || !cgmath::IsFinite(camera.Target()) || !cgmath::IsFinite(camera.Up())) {
    return std::unexpected(
        document::DocumentError{document::DocumentError::kRejected, "Camera values must be finite."});
  }
  if (!IsUsableGeometry(camera)) {
    return std::unexpected(document::DocumentError{
        document::DocumentError::kRejected, "Camera must have a valid direction, up vector, and field of view."});
  }
  return {};
}

}  // namespace application
