// Where the sun's angles point in model axes.
#include "model/SunDirection.h"

#include <cmath>

namespace model {
namespace {

// pi / 180 written out, so that every sun computation converts with the same rounding.
constexpr double kSunRadiansPerDegree = 0.017453292519943295;

}  // namespace

cgmath::Vector3<double> SunDirection(const SunSettings& sun) {
  // The azimuth turns clockwise from north (+y) toward east (+x).
  const double azimuth = sun.azimuth * kSunRadiansPerDegree;
  const double elevation = sun.elevation * kSunRadiansPerDegree;
  const double horizontal = std::cos(elevation);
  return {std::sin(azimuth) * horizontal, std::cos(azimuth) * horizontal, std::sin(elevation)};
}

}  // namespace model
