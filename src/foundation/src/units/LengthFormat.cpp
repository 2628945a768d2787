// Formatting of lengths, areas and volumes in the model's unit.
#include "foundation/units/LengthFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/units/LengthUnit.h"

namespace units {
namespace {

// Valid settings hold at most 6 decimals. A count from unchecked settings is capped, so that the text stays short and
// the formatter never sees a precision beyond its int range, which it refuses by throwing.
constexpr std::uint32_t kMaxDecimals = 100;

LengthUnitInfo DisplayUnit(const units::UnitSettings& settings) {
  return GetLengthUnit(LengthUnit{settings.lengthUnit});
}

}  // namespace

std::string FormatLength(double meters, const units::UnitSettings& settings) {
  const LengthUnitInfo unit = DisplayUnit(settings);
  return FormatValue(meters / unit.metersPerUnit, settings, unit.symbol);
}

std::string FormatArea(double square_meters, const units::UnitSettings& settings) {
  const LengthUnitInfo unit = DisplayUnit(settings);
  const double factor = unit.metersPerUnit * unit.metersPerUnit;
  return FormatValue(square_meters / factor, settings, std::string(unit.symbol) + "\xC2\xB2");
}

std::string FormatVolume(double cubic_meters, const units::UnitSettings& settings) {
  const LengthUnitInfo unit = DisplayUnit(settings);
  const double factor = unit.metersPerUnit * unit.metersPerUnit * unit.metersPerUnit;
  return FormatValue(cubic_meters / factor, settings, std::string(unit.symbol) + "\xC2\xB3");
}

std::string FormatValue(double value, const units::UnitSettings& settings, std::string_view suffix) {
  const std::uint32_t decimals = std::min(settings.decimals, kMaxDecimals);
  // A tiny negative value would otherwise show as "-0.000".
  if (std::abs(value) < 0.5 * std::pow(10.0, -static_cast<double>(decimals))) value = 0.0;
  std::string text = fmt::format("{:.{}f}", value, decimals);
  if (settings.showSuffix) {
    text += ' ';
    text += suffix;
  }
  return text;
}

}  // namespace units
