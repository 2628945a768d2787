// What users, scripts and agents type into a tool's measurement box: lengths, pairs, point lists and segment counts.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tools/ToolStatus.h"
#include "tools/TypedValue.h"

namespace {

bool FiniteOrAbsent(const std::optional<double>& value) {
  return !value || std::isfinite(*value);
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
  (void)typed.HasSegmentSuffix();
  tools::MeasurementBox box;
  typed.ValidateLength(box, true, "Not a positive length");
  (void)typed.FormatLength(1.5);
  return 0;
}
