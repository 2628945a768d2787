// Typed lengths read as metres: decimals, fractions, mixed numbers, unit symbols and feet-and-inches.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>

#include "foundation/units/LengthUnit.h"

namespace units {

enum class ParseError : std::int32_t {
  kInvalid = 0,      // not a length
  kOutOfRange = 1,   // a number beyond the range of a double, or a non-zero input that comes out as zero
  kNotPositive = 2,  // a length had to be greater than zero
  kNotAPair = 3,     // a pair without exactly one separator
};

// Reads one quantity (12, 12.5, .5, 3/4 or 1 1/2) from the front of `text` and, on success, leaves in `text` what
// follows it with spaces removed at both ends. Only the ASCII space counts as white space.
[[nodiscard]] std::expected<double, ParseError> ParseNumber(std::string_view& text);

// A length in metres: an optional sign directly before the number, then a quantity with an optional unit symbol
// (in, ft, mm, cm, m, yd, case-sensitive), the inch sign '"' or the feet forms 5' 3 1/2" and 5ft6in. A bare number is
// in `default_unit`. Spaces around the text are ignored; a typed minus zero gives negative zero.
[[nodiscard]] std::expected<double, ParseError> ParseLength(std::string_view text, LengthUnit default_unit);

// As ParseLength, refusing lengths that are not greater than zero (negative zero too).
[[nodiscard]] std::expected<double, ParseError> ParsePositiveLength(std::string_view text, LengthUnit default_unit);

// Two positive lengths separated by exactly one ',' or ';', such as "20mm, 10mm".
[[nodiscard]] std::expected<std::pair<double, double>, ParseError> ParseLengthPair(std::string_view text,
                                                                                   LengthUnit default_unit);

}  // namespace units
