// Lengths are typed by users, scripts and agents into measurement boxes and settings.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/units/LengthParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The unit a bare number is read in follows from the length, so every unit (and one index beyond the table, which
  // settings may hold) is reached without a selector byte.
  const auto unit = static_cast<units::LengthUnit>(size % 7);

  std::string_view rest = text;
  if (const auto number = units::ParseNumber(rest); number && !std::isfinite(*number)) __builtin_trap();
  if (rest.size() > text.size()) __builtin_trap();

  if (const auto length = units::ParseLength(text, unit); length && !std::isfinite(*length)) __builtin_trap();
  if (const auto positive = units::ParsePositiveLength(text, unit); positive && !(*positive > 0.0)) __builtin_trap();
  if (const auto pair = units::ParseLengthPair(text, unit); pair && !(pair->first > 0.0 && pair->second > 0.0)) {
    __builtin_trap();
  }
  return 0;
}
