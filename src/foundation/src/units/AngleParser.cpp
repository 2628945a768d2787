// Reading a typed angle in degrees, as a number or a rise:run slope.
#include "foundation/units/AngleParser.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace units {
namespace {

// Trims only spaces, then requires the whole remaining field to be one finite number, so "12 deg"
// yields nothing.
std::optional<double> ParseNumberField(std::string_view field) {
  const size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  field = field.substr(first, field.find_last_not_of(' ') - first + 1);
  // from_chars accepts a leading minus but no plus, so the plus is dropped here; without the
  // second sign check "+-5" would read as -5.
  if (field.starts_with('+')) {
    field.remove_prefix(1);
    if (field.starts_with('+') || field.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars also reads "inf" and "nan", which the finiteness test turns away.
  if (field.empty() || error != std::errc{} || end != field.data() + field.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<double> ParseAngleDegrees(std::string_view text) {
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::optional<double> rise = ParseNumberField(text.substr(0, colon));
    const std::optional<double> run = ParseNumberField(text.substr(colon + 1));
    if (!rise || !run || (*rise == 0 && *run == 0)) return std::nullopt;
    // atan2 copes with a zero run and keeps the quadrant: "1:1" gives 45, "1:0" gives 90, "1:-1"
    // gives 135.
    return std::atan2(*rise, *run) * 180 / std::numbers::pi;
  }
  return ParseNumberField(text);
}

}  // namespace units
