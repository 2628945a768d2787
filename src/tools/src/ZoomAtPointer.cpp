// Zooming toward the point under the pointer for a wheel step no tool consumed.
#include "tools/ZoomAtPointer.h"

#include <cmath>
#include <vector>

#include "detail/NavigationSupport.h"
#include "tools/CameraMotion.h"
#include "tools/ToolError.h"

namespace tools {

namespace {

// Each wheel unit scales the eye-target distance by 5/6.
const double kWheelLogScale = std::log(5.0 / 6.0);
constexpr double kParallelRayLimit = 1e-12;

ToolError WheelZoomError(std::string message) {
  return {.code = ToolError::kViewport, .message = std::move(message)};
}

}  // namespace

ToolResult ZoomAtPointer(ToolContext& context, cgmath::Point2<float> pointer, float amount) {
  if (!detail::IsFinitePointer(pointer) || amount == 0 || !std::isfinite(amount)) return Unconsumed();
  const auto ray = context.view.PickRay(pointer);
  if (!ray) return std::unexpected(ToolErrorFromViewportError(ray.error()));
  camera::Camera& camera = context.view.GetCamera();
  const cgmath::Vector3<double> sight = camera.Target() - camera.Eye();
  const double sight_length = cgmath::Length(sight);
  if (!(sight_length > 0) || !std::isfinite(sight_length)) {
    return std::unexpected(WheelZoomError("camera direction is invalid"));
  }
  double depth = sight_length;
  for (const double distance : detail::HitDistancesUnderPointer(context, pointer)) {
    if (distance > 0 && std::isfinite(distance)) {
      depth = distance;
      break;
    }
  }
  const cgmath::Vector3<double> axis = sight / sight_length;
  const double alignment = cgmath::Dot(ray->direction, axis);
  if (!std::isfinite(alignment) || std::abs(alignment) <= kParallelRayLimit) {
    return std::unexpected(WheelZoomError("pick ray is parallel to the zoom anchor plane"));
  }
  // Where the ray meets the plane across the view axis at the chosen depth from the eye.
  const double along = (depth - cgmath::Dot(axis, ray->origin - camera.Eye())) / alignment;
  const cgmath::Point3<double> anchor = ray->origin + ray->direction * along;
  return ZoomCameraAbout(camera, anchor, amount * kWheelLogScale) ? Consumed() : Unconsumed();
}

}  // namespace tools
