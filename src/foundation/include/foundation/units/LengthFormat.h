// Lengths, areas and volumes in metres written as text in the model's unit, such as "1.200 m" or "6.000 m²".
#pragma once

#include <string>
#include <string_view>

#include "foundation/units/UnitSettings.h"

namespace units {

// None of these validates the settings: an unknown unit formats with factor 1.0 and an empty symbol.
std::string FormatLength(double meters, const units::UnitSettings& settings);
std::string FormatArea(double square_meters, const units::UnitSettings& settings);
std::string FormatVolume(double cubic_meters, const units::UnitSettings& settings);

// The common last step: `value` already in display units, written with `settings.decimals` digits after the point
// ('.' whatever the locale, no grouping, never an exponent), then a space and `suffix` when the suffix is shown.
// A value that would round to zero is written without a minus sign.
std::string FormatValue(double value, const units::UnitSettings& settings, std::string_view suffix);

}  // namespace units
