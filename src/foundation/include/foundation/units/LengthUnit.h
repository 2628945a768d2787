// The six length units: their symbols and sizes in metres, as one constant table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace units {

// A unit index as the unit settings store it; values above kYard may occur and are handled by every lookup.
enum class LengthUnit : std::uint32_t { kInch = 0, kFoot = 1, kMillimeter = 2, kCentimeter = 3, kMeter = 4, kYard = 5 };

struct LengthUnitInfo {
  std::string_view symbol;  // static ASCII text
  double metersPerUnit = 1.0;
};

// An index above 5 gives an empty symbol and 1.0 metres per unit.
constexpr LengthUnitInfo GetLengthUnit(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::kInch:
      return {"in", 0.0254};
    case LengthUnit::kFoot:
      return {"ft", 0.3048};
    case LengthUnit::kMillimeter:
      return {"mm", 0.001};
    case LengthUnit::kCentimeter:
      return {"cm", 0.01};
    case LengthUnit::kMeter:
      return {"m", 1.0};
    case LengthUnit::kYard:
      return {"yd", 0.9144};
  }
  return {"", 1.0};
}

// The rows in index order.
inline constexpr std::array<LengthUnitInfo, 6> kLengthUnitTable = [] {
  std::array<LengthUnitInfo, 6> table;
  for (std::uint32_t index = 0; index < table.size(); ++index) table[index] = GetLengthUnit(LengthUnit{index});
  return table;
}();

// The row whose symbol equals `symbol` byte for byte (case matters), or kLengthUnitTable.end().
constexpr std::array<LengthUnitInfo, 6>::const_iterator FindLengthUnit(std::string_view symbol) {
  auto row = kLengthUnitTable.begin();
  while (row != kLengthUnitTable.end() && row->symbol != symbol) ++row;
  return row;
}

}  // namespace units
