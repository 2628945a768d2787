// Scene camera and scene transition checks.
#include "core/detail/SceneValidation.h"

#include <cmath>

#include "model/Scene.h"
#include "model/ValueChecks.h"

namespace model {

bool IsValidSceneCamera(const Scene& scene) {
  const SceneCamera& camera = scene.camera;
  if (!IsInCameraRange(camera.eye) || !IsInCameraRange(camera.target) || !cgmath::IsFinite(camera.up)) return false;
  // A NaN is neither at most 0 nor at least 180, so only the finiteness test refuses it.
  if (!std::isfinite(camera.field_of_view) || camera.field_of_view <= 0.0 || camera.field_of_view >= 180.0) {
    return false;
  }
  const cgmath::Vector3<double> direction = camera.target - camera.eye;
  const double direction_length = cgmath::Length(direction);
  const double up_length = cgmath::Length(camera.up);
  // The length is zero when eye and target coincide, which leaves no viewing direction.
  if (!(direction_length > 0.0) || !std::isfinite(direction_length)) return false;
  if (!(up_length > 0.0) || !std::isfinite(up_length)) return false;
  // The cross product's length is both lengths times the sine of their angle, so the sine must
  // exceed about 1e-9 at any scale: direction (0, 0, -10) with up (0, 0, 1) compares 0 with 1e-8
  // and fails.
  return cgmath::Length(cgmath::Cross(direction, camera.up)) > direction_length * 1e-9 * up_length;
}

}  // namespace model

namespace model::detail {

bool IsValidSceneTransition(const SceneTransition& transition) {
  const auto in_range = [](double seconds) { return seconds >= 0.0 && seconds <= 60.0; };
  return transition.mode <= 1 && in_range(transition.glide_time) && in_range(transition.second_duration);
}

}  // namespace model::detail
