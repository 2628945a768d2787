// Typed angles read as degrees: a plain decimal number, or a slope written rise:run.
#pragma once

#include <optional>
#include <string_view>

namespace units {

// Spaces around each number and one leading '+' are dropped; the rest must be a whole finite decimal number (fixed
// or exponent notation). "rise:run" gives the angle whose tangent is rise / run, in (-180, 180]; 0:0 is no angle.
[[nodiscard]] std::optional<double> ParseAngleDegrees(std::string_view text);

}  // namespace units
