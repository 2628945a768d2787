// The whole offset that brings far contents into the coordinate range.
#include "interchange/ImportOffset.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "model/ValueChecks.h"

namespace interchange {
namespace {

// Offsets beyond this are not whole numbers a double keeps exactly, and nothing a file holds that far out fits the
// range to a useful precision.
constexpr double kLargestOffset = 1e15;

}  // namespace

std::optional<cgmath::Vector3<double>> OffsetIntoRange(const cgmath::BBox3<double>& bounds) {
  if (bounds.IsEmpty()) return std::nullopt;
  const double mins[] = {bounds.min.x, bounds.min.y, bounds.min.z};
  const double maxs[] = {bounds.max.x, bounds.max.y, bounds.max.z};
  double offset[3] = {0, 0, 0};
  bool moved = false;
  for (int axis = 0; axis < 3; ++axis) {
    const double low = mins[axis], high = maxs[axis];
    if (!std::isfinite(low) || !std::isfinite(high)) return std::nullopt;
    if (model::IsInCoordinateRange(low) && model::IsInCoordinateRange(high)) continue;
    const double middle = std::round(low / 2 + high / 2);
    if (!(std::abs(middle) <= kLargestOffset)) return std::nullopt;
    if (!model::IsInCoordinateRange(low - middle) || !model::IsInCoordinateRange(high - middle)) return std::nullopt;
    offset[axis] = middle;
    moved = true;
  }
  if (!moved) return std::nullopt;
  return cgmath::Vector3<double>{offset[0], offset[1], offset[2]};
}

std::string OffsetMessage(const cgmath::Vector3<double>& offset) {
  const auto metres = [](double value) { return fmt::format("{} m", -static_cast<int64_t>(value)); };
  return fmt::format("The contents lay beyond {} and were moved by ({}, {}, {}).", model::CoordinateRangeText(),
                     metres(offset.x), metres(offset.y), metres(offset.z));
}

}  // namespace interchange
