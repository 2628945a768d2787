// Reading a typed bevel value as a plain number.
#include "tools/BevelValueText.h"

#include <charconv>
#include <numbers>
#include <optional>

#include "foundation/units/LengthParser.h"

namespace tools {
namespace {

// Reads typed text into a copy of the given options: a positive length and, for a bevel, an angle
// or second length after a comma. The second part is tried as a plain number first, so a bare
// number means degrees and a length needs more, such as a unit. A part that cannot be read yields
// a message and no options.
constexpr std::string_view kNotALength = "Not a positive length";

// A whole text that is a plain number: sign, digits, decimal point, exponent, or inf, infinity and nan.
std::optional<double> ReadNumber(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up. "30mm" stops at the unit and is no number, so it is tried as a
  // length instead.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::expected<model::BevelOptions, std::string> ParseBevelValue(std::string_view text, model::BevelOptions options,
                                                                units::LengthUnit unit) {
  std::string_view distance_part = text;
  std::optional<std::string_view> second_part;
  if (options.profile == model::BevelProfile::kBevel) {
    if (const size_t comma = text.find(','); comma != std::string_view::npos) {
      distance_part = text.substr(0, comma);
      second_part = text.substr(comma + 1);
    }
  }
  const auto distance = units::ParsePositiveLength(distance_part, unit);
  if (!distance) return std::unexpected(std::string(kNotALength));
  options.distance = *distance;
  if (!second_part) return options;

  std::string_view second = TrimSpaces(*second_part);
  if (second.size() >= 3 && second.ends_with("deg")) second.remove_suffix(3);
  if (const std::optional<double> degrees = ReadNumber(second)) {
    // Written as a negated range so that nan is refused too. Both ends are excluded.
    if (!(*degrees > 0 && *degrees < 180)) return std::unexpected(std::string("Angle must be 0 to 180"));
    options.angle = *degrees * std::numbers::pi / 180;
    // Clearing the second distance makes the angle count again. For "5,30" the angle becomes about
    // 0.5236 radians.
    options.second_distance.reset();
    return options;
  }
  const auto other = units::ParsePositiveLength(second, unit);
  if (!other) return std::unexpected(std::string("Not an angle or distance"));
  options.second_distance = *other;
  return options;
}

}  // namespace tools
