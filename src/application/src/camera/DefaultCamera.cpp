// The first camera: a distance from the bounding sphere's radius and the narrower half-angle of the view.
#include "application/camera/DefaultCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace application {
namespace {

constexpr double kRadiusWithoutBox = 5;
constexpr double kMinRadius = 0.01;
constexpr double kMinAspect = 0.01;
// tan(22.5 degrees): half of the 45 degree vertical view.
constexpr double kHalfViewTangent = 0.41421356237309503;
// Room around the sphere.
constexpr double kMargin = 1.15;
// cos(15 degrees) * sin(45 degrees) and sin(15 degrees): the eye's direction from the origin.
constexpr double kHorizontal = 0.6830127018922194;
constexpr double kVertical = 0.25881904510252074;

double BoundingRadius(const std::optional<cgmath::BBox3<double>>& box) {
  return box ? std::max(kMinRadius, box->FarthestCornerFromOrigin()) : kRadiusWithoutBox;
}

}  // namespace

camera::Camera MakeDefaultCamera(const std::optional<cgmath::BBox3<double>>& box, double aspect) {
  const double half_angle = std::min(std::atan(std::max(aspect, kMinAspect) * kHalfViewTangent), std::numbers::pi / 8);
  const double distance = BoundingRadius(box) / std::sin(half_angle) * kMargin;
  return camera::Camera::MakeCamera({kHorizontal * distance, -kHorizontal * distance, kVertical * distance}, {0, 0, 0},
                                    {0, 0, 1}, true, 45);
}

}  // namespace application
