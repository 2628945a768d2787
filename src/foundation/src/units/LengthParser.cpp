// The grammar of typed lengths. Only the ASCII space is white space: a tab is an ordinary, and so invalid, character.
#include "foundation/units/LengthParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace units {
namespace {

constexpr double kMetersPerInch = GetLengthUnit(LengthUnit::kInch).metersPerUnit;
constexpr double kMetersPerFoot = GetLengthUnit(LengthUnit::kFoot).metersPerUnit;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Drops the spaces at the front of `text`; true when there was at least one.
bool SkipSpaces(std::string_view& text) {
  const size_t count = std::min(text.find_first_not_of(' '), text.size());
  text.remove_prefix(count);
  return count > 0;
}

std::string_view TrimSpaces(std::string_view text) {
  SkipSpaces(text);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A token of digits with at most one '.', correctly rounded; out of range when too large for a double, or not zero
// but too small for one.
std::expected<double, ParseError> ConvertDecimal(std::string_view token) {
  double value = 0;
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range || (error == std::errc{} && !std::isfinite(value))) {
    return std::unexpected(ParseError::kOutOfRange);
  }
  if (error != std::errc{} || stop != end) return std::unexpected(ParseError::kInvalid);
  return value;
}

// Takes the run of digits at the front of `text`, which starts with a digit.
std::expected<double, ParseError> TakeDigits(std::string_view& text) {
  size_t count = 0;
  while (count < text.size() && IsDigit(text[count])) ++count;
  const std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return ConvertDecimal(digits);
}

}  // namespace

std::expected<double, ParseError> ParseNumber(std::string_view& text) {
  // The number token: digits and at most one '.', holding at least one digit.
  size_t length = 0;
  bool has_point = false;
  bool has_digit = false;
  for (; length < text.size(); ++length) {
    if (IsDigit(text[length])) {
      has_digit = true;
    } else if (text[length] == '.' && !has_point) {
      has_point = true;
    } else {
      break;
    }
  }
  if (!has_digit) return std::unexpected(ParseError::kInvalid);
  const std::expected<double, ParseError> number = ConvertDecimal(text.substr(0, length));
  if (!number) return number;

  std::string_view rest = text.substr(length);
  const bool spaced = SkipSpaces(rest);
  rest = TrimSpaces(rest);
  double whole = 0;
  double numerator = 0;
  if (!rest.empty() && spaced && IsDigit(rest.front())) {
    // A mixed number: whole part, space, fraction.
    if (has_point) return std::unexpected(ParseError::kInvalid);
    const std::expected<double, ParseError> digits = TakeDigits(rest);
    if (!digits) return digits;
    SkipSpaces(rest);
    if (rest.empty() || rest.front() != '/') return std::unexpected(ParseError::kInvalid);
    whole = *number;
    numerator = *digits;
  } else if (!rest.empty() && rest.front() == '/') {
    if (has_point) return std::unexpected(ParseError::kInvalid);
    numerator = *number;
  } else {
    // A plain number; the rest (a unit symbol, a foot or inch sign) is the caller's.
    text = rest;
    return number;
  }

  rest.remove_prefix(1);  // the '/'
  SkipSpaces(rest);
  if (rest.empty() || !IsDigit(rest.front())) return std::unexpected(ParseError::kInvalid);
  const std::expected<double, ParseError> denominator = TakeDigits(rest);
  if (!denominator) return denominator;
  if (*denominator == 0) return std::unexpected(ParseError::kInvalid);
  const double fraction = numerator / *denominator;
  if (numerator != 0 && fraction == 0) return std::unexpected(ParseError::kOutOfRange);
  const double quantity = whole + fraction;
  if (!std::isfinite(quantity)) return std::unexpected(ParseError::kOutOfRange);
  text = TrimSpaces(rest);
  return quantity;
}

std::expected<double, ParseError> ParseLength(std::string_view text, LengthUnit default_unit) {
  text = TrimSpaces(text);
  double sign = 1;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);  // the number must follow at once: ParseNumber refuses a leading space
  }
  const std::expected<double, ParseError> quantity = ParseNumber(text);
  if (!quantity) return quantity;

  double factor = 1;
  double inches = 0;
  if (text.empty()) {
    factor = GetLengthUnit(default_unit).metersPerUnit;
  } else if (text.front() == '\'' || (text.size() > 1 && text.starts_with("ft"))) {
    // Feet, optionally followed by inches that carry their own sign: 5', 5 ft, 5' 3 1/2", 5ft6in.
    factor = kMetersPerFoot;
    text = TrimSpaces(text.substr(text.front() == '\'' ? 1 : 2));
    if (!text.empty()) {
      const std::expected<double, ParseError> inch_part = ParseNumber(text);
      if (!inch_part) return inch_part;
      if (text != "\"" && text != "in") return std::unexpected(ParseError::kInvalid);
      inches = *inch_part;
    }
  } else if (text == "\"") {
    factor = kMetersPerInch;
  } else {
    const auto unit = FindLengthUnit(text);
    if (unit == kLengthUnitTable.end()) return std::unexpected(ParseError::kInvalid);
    factor = unit->metersPerUnit;
  }

  const double meters = sign * (*quantity * factor + inches * kMetersPerInch);
  if (!std::isfinite(meters)) return std::unexpected(ParseError::kOutOfRange);
  if ((*quantity != 0 || inches != 0) && meters == 0) return std::unexpected(ParseError::kOutOfRange);
  return meters;
}

std::expected<double, ParseError> ParsePositiveLength(std::string_view text, LengthUnit default_unit) {
  const std::expected<double, ParseError> length = ParseLength(text, default_unit);
  if (length && !(*length > 0)) return std::unexpected(ParseError::kNotPositive);
  return length;
}

std::expected<std::pair<double, double>, ParseError> ParseLengthPair(std::string_view text, LengthUnit default_unit) {
  const size_t separator = text.find_first_of(",;");
  if (separator == std::string_view::npos || text.find_first_of(",;", separator + 1) != std::string_view::npos) {
    return std::unexpected(ParseError::kNotAPair);
  }
  const std::expected<double, ParseError> first = ParsePositiveLength(text.substr(0, separator), default_unit);
  if (!first) return std::unexpected(first.error());
  const std::expected<double, ParseError> second = ParsePositiveLength(text.substr(separator + 1), default_unit);
  if (!second) return std::unexpected(second.error());
  return std::pair{*first, *second};
}

}  // namespace units
