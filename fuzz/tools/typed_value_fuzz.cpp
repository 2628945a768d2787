// What users, scripts and agents type into a tool's measurement box: lengths, pairs, point lists and segment counts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/ValueChecks.h"
#include "tools/ArcGeometry.h"
#include "tools/RegularPolygon.h"
#include "tools/ToolStatus.h"
#include "tools/TypedValue.h"

namespace {

bool FiniteOrAbsent(const std::optional<double>& value) {
  return !value || std::isfinite(*value);
}

bool InRange(const cgmath::Point3<double>& point) {
  return model::IsInCoordinateRange(point);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tools::TypedValue typed;
  // The first byte picks the units the text is read in, as a model's settings would.
  typed.units.lengthUnit = data[0] % 7;
  typed.units.decimals = (data[0] >> 3) % 8;
  for (size_t i = 1; i < size; ++i) typed.Append(data[i]);
  if (size % 5 == 0) typed.Backspace();

  if (!FiniteOrAbsent(typed.ParseLength())) __builtin_trap();
  if (const auto positive = typed.ParsePositiveLength(); positive && !(*positive > 0.0 && std::isfinite(*positive))) {
    __builtin_trap();
  }
  if (const auto pair = typed.ParseLengthPair(); pair && !(std::isfinite(pair->first) && std::isfinite(pair->second))) {
    __builtin_trap();
  }
  if (const auto point = typed.ParseLengthList();
      point && !(FiniteOrAbsent(point->x) && FiniteOrAbsent(point->y) && FiniteOrAbsent(point->z))) {
    __builtin_trap();
  }
  if (const auto count = typed.ParseSegmentCount(3, 999); count && (*count < 3 || *count > 999)) __builtin_trap();
  // The shapes the drawing tools make from a typed length stay within the model's coordinate range, or are not made.
  if (const auto length = typed.ParsePositiveLength()) {
    const cgmath::Point3<double> origin{1, 2, 0};
    if (const auto circle = tools::MakeRegularPolygon(origin, {1, 0, 0}, {0, 1, 0}, *length, 24)) {
      if (!std::ranges::all_of(*circle, InRange)) __builtin_trap();
    }
    if (const auto arc = tools::ArcPolyline(origin, {3, 2, 0}, {0, 0, 1}, {2, 2 + *length, 0}, 12)) {
      if (!std::ranges::all_of(*arc, InRange)) __builtin_trap();
    }
  }
  (void)typed.HasSegmentSuffix();
  tools::MeasurementBox box;
  typed.ValidateLength(box, true, "Not a positive length");
  (void)typed.FormatLength(1.5);
  return 0;
}
