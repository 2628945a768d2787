// The supported coordinate range and its message.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "model/ValueChecks.h"

namespace model {

bool IsInCoordinateRange(double value) {
  return std::abs(value) <= kMaxCoordinate;
}

bool IsInCoordinateRange(const cgmath::Point3<double>& point) {
  return IsInCoordinateRange(point.x) && IsInCoordinateRange(point.y) && IsInCoordinateRange(point.z);
}

bool IsInCoordinateRange(const cgmath::Vector3<double>& vector) {
  return IsInCoordinateRange(vector.x) && IsInCoordinateRange(vector.y) && IsInCoordinateRange(vector.z);
}

bool IsInCoordinateRange(const cgmath::Affine3<double>& transformation) {
  return std::ranges::all_of(transformation.ToArray(), [](double value) { return IsInCoordinateRange(value); });
}

std::string CoordinateRangeMessage(std::string_view what) {
  return std::string(what) + " must lie within the supported coordinate range of ±1e9";
}

}  // namespace model
