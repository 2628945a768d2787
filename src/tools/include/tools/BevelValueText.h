// Reading what users, scripts and agents type as a bevel value.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "foundation/units/LengthUnit.h"
#include "model/Bevel.h"

namespace tools {

// A positive length as the distance and, for a bevel only, after a comma an angle in degrees between 0 and 180
// (exclusive, "deg" allowed) or a second length. `options` keeps what the text does not set; the refusal is the
// sentence the measurement box shows.
[[nodiscard]] std::expected<model::BevelOptions, std::string> ParseBevelValue(std::string_view text,
                                                                              model::BevelOptions options,
                                                                              units::LengthUnit unit);

}  // namespace tools
