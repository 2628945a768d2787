// The offset of a linear dimension made perpendicular to the measured segment.
#include "core/detail/PerpendicularOffset.h"

#include <algorithm>
#include <cmath>

namespace model::detail {
namespace {

using Vector = cgmath::Vector3<double>;

// A component along the segment this short (relative to a long offset) is rounding left by an earlier
// projection; projecting again would only move the last bits, so a reopened dimension would save differently.
constexpr double kAlongTolerance = 1e-9;
// A projection leaves a component along the segment of about 1e-16 of the offset it started from, so an offset far
// longer than its part across the segment needs another one or two; the bound only ends the loop.
constexpr int kMaxProjections = 64;

double LargestMagnitude(const Vector& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// `v` times 2^exponent: exact, short of underflow, so a scaled vector stands for the same direction and length.
Vector Scaled(const Vector& v, int exponent) {
  return {std::ldexp(v.x, exponent), std::ldexp(v.y, exponent), std::ldexp(v.z, exponent)};
}

// Whether what is left of `offset` along `direction` is within the tolerance. Both are looked at with their largest
// component scaled into [1, 2), so no product overflows or loses its precision in subnormal numbers.
bool IsAcross(const Vector& offset, const Vector& direction) {
  const double largest = LargestMagnitude(offset);
  if (largest == 0.0) return true;
  const int exponent = std::ilogb(largest);
  const Vector scaled = Scaled(offset, -exponent);
  // 1 in the scaled offset's units: what may be left along the segment is never less than 1e-9.
  const double unit = std::ldexp(1.0, -exponent);
  return std::abs(cgmath::Dot(scaled, direction)) <=
         kAlongTolerance * std::max(unit, cgmath::Length(scaled)) * cgmath::Length(direction);
}

Vector ProjectAcross(const Vector& offset, const Vector& direction) {
  const int exponent = std::ilogb(LargestMagnitude(offset));
  const Vector scaled = Scaled(offset, -exponent);
  return Scaled(scaled - direction * (cgmath::Dot(scaled, direction) / cgmath::LengthSquared(direction)), exponent);
}

}  // namespace

Vector PerpendicularOffset(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                           const Vector& offset) {
  const Vector along = end - start;
  const double length_squared = cgmath::LengthSquared(along);
  if (!(length_squared > 0.0) || !std::isfinite(length_squared) || !cgmath::IsFinite(offset)) return offset;
  const Vector direction = Scaled(along, -std::ilogb(LargestMagnitude(along)));
  // Projecting until the result meets the tolerance makes the result project to itself. Should that fail, or the
  // perpendicular offset be too long for a double, the offset stays as it is, which also opens unchanged again.
  Vector result = offset;
  for (int projection = 0; projection < kMaxProjections; ++projection) {
    if (IsAcross(result, direction)) return result;
    result = ProjectAcross(result, direction);
    if (!cgmath::IsFinite(result)) break;
  }
  return offset;
}

}  // namespace model::detail
