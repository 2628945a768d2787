// Where the sun's angles point in model axes.
#include "model/SunDirection.h"

#include <algorithm>
#include <cmath>

namespace model {
namespace {

// pi / 180 written out, so that every sun computation converts with the same rounding.
constexpr double kSunRadiansPerDegree = 0.017453292519943295;
constexpr double kSunDegreesPerRadian = 57.29577951308232;

}  // namespace

cgmath::Vector3<double> SunDirection(const SunSettings& sun) {
  // The azimuth turns clockwise from north (+y) toward east (+x).
  const double azimuth = sun.azimuth * kSunRadiansPerDegree;
  const double elevation = sun.elevation * kSunRadiansPerDegree;
  const double horizontal = std::cos(elevation);
  return {std::sin(azimuth) * horizontal, std::cos(azimuth) * horizontal, std::sin(elevation)};
}

SunSettings SunSettingsTowards(const cgmath::Vector3<double>& direction, const SunSettings& sun) {
  SunSettings result = sun;
  const double horizontal = std::hypot(direction.x, direction.y);
  const double length = std::hypot(horizontal, direction.z);
  if (length == 0.0 || !std::isfinite(length)) return result;
  result.elevation = std::clamp(std::atan2(direction.z, horizontal) * kSunDegreesPerRadian, 0.0, 90.0);
  if (horizontal > length * 1e-9) {
    double azimuth = std::atan2(direction.x, direction.y) * kSunDegreesPerRadian;
    if (azimuth < 0.0) azimuth += 360.0;
    result.azimuth = azimuth >= 360.0 ? 0.0 : azimuth;
  }
  return result;
}

}  // namespace model
