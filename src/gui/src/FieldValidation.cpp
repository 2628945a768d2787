// Reading typed field text as decimals, whole numbers, lengths and angles, with the message for a bad one.
#include "gui/FieldValidation.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "foundation/units/AngleParser.h"
#include "foundation/units/LengthFormat.h"
#include "foundation/units/LengthParser.h"

namespace gui {
namespace {

// Turns field text into a checked value or a message to show the user. The validators share one
// path: the text is trimmed and parsed, a parse failure returns its own message, and CheckBounds
// then tests the result against optional limits. Limits are compared in the unit of the parsed
// value, which for angles is radians although the user types degrees. ResolveEditedLength sits on
// top and keeps an untouched field from altering its value.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Blank text gives an empty view, which the number readers reject. Once a first character is
// found, the search for the last one cannot fail.
std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blanks trimmed and one leading '+' dropped: what the number readers start from.
std::string_view NumberBody(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars does not accept a leading plus. Blanks after the sign are kept, so "+ 5" is
  // still refused, while "+-5" reads as -5.
  if (text.starts_with('+')) text.remove_prefix(1);
  return text;
}

// The bounds test shared by every field; `format` writes a bound as the field shows values.
template <typename Format>
FieldValidation CheckBounds(double value, const std::optional<double>& minimum, const std::optional<double>& maximum,
                            Format format) {
  // Both limits are inclusive. The three tests exclude each other, so a field with two limits gets
  // the message naming the whole range rather than just the side that was crossed.
  if (minimum && maximum && (value < *minimum || value > *maximum)) {
    return std::unexpected(fmt::format("Enter a value from {} to {}.", format(*minimum), format(*maximum)));
  }
  if (minimum && !maximum && value < *minimum) {
    return std::unexpected(fmt::format("Enter a value of at least {}.", format(*minimum)));
  }
  if (maximum && !minimum && value > *maximum) {
    return std::unexpected(fmt::format("Enter a value of at most {}.", format(*maximum)));
  }
  return value;
}

// fmt throws on a negative precision, so a negative count is treated as 0.
int32_t Decimals(int32_t decimals) {
  return std::max(decimals, 0);
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  text = NumberBody(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "12abc" and "1,5" both stop early. The finite check is
  // needed because from_chars accepts "inf" and "nan" as numbers.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FormatNumberText(double value, int32_t decimals) {
  return fmt::format("{:.{}f}", value, Decimals(decimals));
}

std::string FormatAngleText(double radians, int32_t decimals) {
  return fmt::format("{:.{}f}°", radians * kDegreesPerRadian, Decimals(decimals));
}

FieldValidation ValidateNumber(std::string_view text, const NumberFieldOptions& options) {
  const std::optional<double> value = ParseDecimal(text);
  if (!value) return std::unexpected(std::string("Enter a number."));
  return CheckBounds(*value, options.minimum, options.maximum,
                     [&](double bound) { return FormatNumberText(bound, options.decimals); });
}

FieldValidation ValidateInteger(std::string_view text, const IntegerFieldOptions& options) {
  text = NumberBody(text);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "2.5" stops at the point and 3000000000 overflows int32_t, so both get the same message as
  // text that is no number at all.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(std::string("Enter a whole number."));
  }
  // A double holds any int32_t exactly, so integer limits can go through CheckBounds and be cast
  // back for the message without loss.
  const auto widen = [](std::optional<int32_t> bound) -> std::optional<double> {
    if (!bound) return std::nullopt;
    return *bound;
  };
  return CheckBounds(value, widen(options.minimum), widen(options.maximum),
                     [](double bound) { return fmt::format("{}", static_cast<int32_t>(bound)); });
}

FieldValidation ValidateLength(std::string_view text, const units::UnitSettings& units,
                               const LengthFieldOptions& options) {
  const std::expected<double, units::ParseError> meters =
      units::ParseLength(text, static_cast<units::LengthUnit>(units.lengthUnit));
  if (!meters) {
    if (meters.error() == units::ParseError::kOutOfRange) {
      return std::unexpected(std::string("That length is too large or too small."));
    }
    return std::unexpected(std::string("Enter a length, such as 1.2m, 18cm, 7\" or 5' 3\"."));
  }
  return CheckBounds(*meters, options.minimum, options.maximum,
                     [&](double bound) { return units::FormatLength(bound, units); });
}

FieldValidation ValidateAngle(std::string_view text, const NumberFieldOptions& options) {
  text = TrimBlanks(text);
  // Sizes count bytes, and the degree sign takes two in UTF-8, so two are removed for one visible
  // character.
  if (text.size() >= 2 && text.ends_with("°")) {
    text.remove_suffix(2);
  } else if (text.size() >= 3 && text.ends_with("deg")) {
    text.remove_suffix(3);
  }
  const std::optional<double> degrees = units::ParseAngleDegrees(text);
  if (!degrees) return std::unexpected(std::string("Enter an angle in degrees, such as 45 or 22.5°."));
  // Converts to radians before the bounds test, so 180 is checked as about 3.14; the formatter
  // turns a limit back into degrees for the message.
  return CheckBounds(*degrees / kDegreesPerRadian, options.minimum, options.maximum,
                     [&](double bound) { return FormatAngleText(bound, options.decimals); });
}

std::optional<double> ResolveEditedLength(std::string_view edited, std::string_view at_activation,
                                          double value_at_activation, const units::UnitSettings& units,
                                          const LengthFieldOptions& options) {
  // Shown text may be rounded, so parsing it again could shift a value nobody edited. Unchanged
  // text returns the original number exactly and skips the bounds test, so a value already outside
  // the limits survives.
  if (edited == at_activation) return value_at_activation;
  const FieldValidation validated = ValidateLength(edited, units, options);
  if (!validated) return std::nullopt;
  return *validated;
}

}  // namespace gui
