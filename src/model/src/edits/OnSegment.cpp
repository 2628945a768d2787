// The nanometre rule for points on a drawn segment.
#include "model/OnSegment.h"

#include <algorithm>
#include <cmath>

namespace model {
namespace {

constexpr double kPointTolerance = 1e-9;
constexpr double kParameterTolerance = 1e-9;

}  // namespace

bool OnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  const cgmath::Vector3<double> along = b - a;
  const double squared = cgmath::LengthSquared(along);
  if (squared == 0) return false;
  const double t = cgmath::Dot(point - a, along) / squared;
  if (t < -kParameterTolerance || t > 1 + kParameterTolerance) return false;
  const cgmath::Point3<double> foot = a + along * t;
  return cgmath::Length(point - foot) <= kPointTolerance;
}

// The parameter reaches past the ends by a fraction of the length and the point sits off the line by at most the
// tolerance; twice both leaves room for rounding.
cgmath::BBox3<double> ReachOfSegment(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  const double length = cgmath::Length(b - a);
  const double reach = 2 * (kParameterTolerance * length + kPointTolerance);
  cgmath::BBox3<double> box;
  box.min = {std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::min(a.z, b.z) - reach};
  box.max = {std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach, std::max(a.z, b.z) + reach};
  return box;
}

}  // namespace model
