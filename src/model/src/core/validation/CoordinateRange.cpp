// The supported coordinate range and its message.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "model/ValueChecks.h"

namespace model {

bool IsInCoordinateRange(double value) {
  // The limit itself is in range. NaN compares false and is therefore refused without a separate
  // test, which the annotation checks rely on.
  return std::abs(value) <= kMaxCoordinate;
}

bool IsInCoordinateRange(const cgmath::Point3<double>& point) {
  return IsInCoordinateRange(point.x) && IsInCoordinateRange(point.y) && IsInCoordinateRange(point.z);
}

bool IsInCoordinateRange(const cgmath::Vector3<double>& vector) {
  return IsInCoordinateRange(vector.x) && IsInCoordinateRange(vector.y) && IsInCoordinateRange(vector.z);
}

bool IsInCoordinateRange(const cgmath::Affine3<double>& transformation) {
  // The limit for positions applies to each number of the array, so an oversized scale factor is
  // refused just as a distant translation is.
  return std::ranges::all_of(transformation.ToArray(), [](double value) { return IsInCoordinateRange(value); });
}

bool IsInCameraRange(const cgmath::Point3<double>& point) {
  const auto in_range = [](double value) { return std::abs(value) <= kMaxCameraCoordinate; };
  return in_range(point.x) && in_range(point.y) && in_range(point.z);
}

std::string CameraRangeMessage() {
  // Adding 3 to the exponent is the factor of a thousand: an exponent of 6 would print ±1e9.
  return "Camera eye and target must lie within ±1e" + std::to_string(kMaxCoordinateExponent + 3) +
         " m, a thousand times the supported coordinate range";
}

std::string CoordinateRangeText() {
  return "the supported coordinate range of ±1e" + std::to_string(kMaxCoordinateExponent) + " m";
}

// The subject starts the sentence, as in "vertex positions must lie within", so callers pass a
// bare noun phrase.
std::string CoordinateRangeMessage(std::string_view what) {
  return std::string(what) + " must lie within " + CoordinateRangeText();
}

}  // namespace model
