// Reading and checking a camera from five consecutive native arguments or array elements.
#include "scripting/CameraArguments.h"

#include <cmath>

#include "model/ValueChecks.h"
#include "scripting/ScriptException.h"

namespace scripting {
namespace {

// The raw cross product, so the test scales with the eye-target distance and with the up vector's length.
bool IsUsable(const camera::Camera& camera) {
  const cgmath::Vector3<double> view = camera.Target() - camera.Eye();
  const cgmath::Vector3<double> side = cgmath::Cross(view, camera.Up());
  if (!cgmath::IsFinite(view) || !cgmath::IsFinite(side)) return false;
  const double fov = camera.FieldOfView();
  return std::sqrt(cgmath::LengthSquared(view)) > 1e-9 && std::sqrt(cgmath::LengthSquared(side)) > 1e-9 &&
         std::isfinite(fov) && fov > 0 && fov < 180;
}

}  // namespace

camera::Camera ReadCamera(const Call& call, size_t base) {
  const double field_of_view = call.GetNumber(base + 4);
  const bool perspective = call.GetBoolean(base + 3);
  const cgmath::Vector3<double> up = call.GetVector(base + 2);
  const cgmath::Point3<double> target = call.GetPoint(base + 1);
  const cgmath::Point3<double> eye = call.GetPoint(base);
  const camera::Camera camera = camera::Camera::MakeCamera(eye, target, up, perspective, field_of_view);
  if (!IsUsable(camera)) {
    throw ScriptException(ScriptException::kRangeError,
                          "Camera requires distinct eye and target, an up direction not parallel to the view, and "
                          "0 < fieldOfView < 180");
  }
  // Second, so that a view that overflows is refused as a view rather than for its range.
  if (!model::IsInCameraRange(eye) || !model::IsInCameraRange(target)) {
    throw ScriptException(ScriptException::kRangeError, model::CameraRangeMessage());
  }
  return camera;
}

std::array<Value, 5> MakeCameraValues(Call& call, const camera::Camera& camera) {
  return {call.MakePoint(camera.Eye()), call.MakePoint(camera.Target()), call.MakePoint(camera.Up()),
          call.MakeBoolean(camera.IsPerspective()), call.MakeNumber(camera.FieldOfView())};
}

}  // namespace scripting
