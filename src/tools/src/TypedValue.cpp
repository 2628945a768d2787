// Accepting typed characters and reading the measurement box's text as lengths, points or counts.
#include "tools/TypedValue.h"

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/units/LengthFormat.h"
#include "foundation/units/LengthParser.h"

namespace tools {

namespace {

// Collects typed printable ASCII characters and turns the text into lengths, points or segment
// counts, with an empty optional for text that can't be read. The Accepts methods decide which
// character may start an entry, while Append checks only that the character is printable, so
// callers ask first. Parsing leaves the text unchanged, which lets ValidateLength and ShowLength
// update the measurement box after each keystroke. Lengths without a unit of their own are handed
// to the parser together with the configured unit.
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " 5 m " the first and last kept positions are 1 and 3, which gives the three characters "5
  // m".
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The components between separators, at most three; a fourth, even empty, refuses the whole text.
std::optional<std::vector<std::string_view>> SplitComponents(std::string_view inside) {
  std::vector<std::string_view> components;
  while (true) {
    const size_t separator = inside.find_first_of(",;");
    // Without a further separator this takes the rest. Empty parts are kept, so "1,,3" yields
    // three components with the middle one empty.
    components.push_back(inside.substr(0, separator));
    if (components.size() > 3) return std::nullopt;
    if (separator == std::string_view::npos) return components;
    inside.remove_prefix(separator + 1);
  }
}

double SnapCoordinate(double x) {
  const double snapped = std::round(x * 1e9) / 1e9;
  // Only rounding noise is removed: 0.3000000000004 becomes 0.3, while 0.12345678912 is 1.2e-10
  // off the grid and stays as it is.
  return std::abs(snapped - x) <= 1e-12 ? snapped : x;
}

}  // namespace

bool IsTypeableCharacter(uint32_t c) {
  return c >= 32 && c <= 126;
}

bool IsLengthStartCharacter(uint32_t c) {
  // The range check comes before the cast, which would otherwise turn code point 299 into '+'.
  return c <= 127 && std::string_view("+-0123456789.").find(static_cast<char>(c)) != std::string_view::npos;
}

bool TypedValue::AcceptsCharacter(uint32_t c) const {
  return IsTypeableCharacter(c) && (!text_.empty() || IsLengthStartCharacter(c));
}

bool TypedValue::AcceptsPointCharacter(uint32_t c) const {
  return IsTypeableCharacter(c) && (!text_.empty() || c == '<' || c == '[');
}

bool TypedValue::IsPointInput() const {
  return !text_.empty() && (text_.front() == '<' || text_.front() == '[');
}

void TypedValue::Append(uint32_t c) {
  if (IsTypeableCharacter(c)) text_.push_back(static_cast<char>(c));
}

void TypedValue::Backspace() {
  // Append stores one byte per character, so removing one byte removes one whole character.
  if (!text_.empty()) text_.pop_back();
}

std::string TypedValue::FormatLength(double meters) const {
  return units::FormatLength(meters, units);
}

std::optional<double> TypedValue::ParseLength() const {
  const auto length = units::ParseLength(text_, static_cast<units::LengthUnit>(units.lengthUnit));
  return length ? std::optional(*length) : std::nullopt;
}

std::optional<double> TypedValue::ParsePositiveLength() const {
  const auto length = units::ParsePositiveLength(text_, static_cast<units::LengthUnit>(units.lengthUnit));
  return length ? std::optional(*length) : std::nullopt;
}

std::optional<std::pair<double, double>> TypedValue::ParseLengthPair() const {
  const auto pair = units::ParseLengthPair(text_, static_cast<units::LengthUnit>(units.lengthUnit));
  return pair ? std::optional(*pair) : std::nullopt;
}

std::optional<TypedPoint> TypedValue::ParseLengthList() const {
  const std::string_view text = Trim(text_);
  // Two brackets need two characters, and the subtraction of 2 further down relies on it.
  if (text.size() < 2) return std::nullopt;
  TypedPoint point;
  if (text.front() == '<' && text.back() == '>') {
    point.relative = true;
  } else if (text.front() != '[' || text.back() != ']') {
    return std::nullopt;
  }
  const auto components = SplitComponents(text.substr(1, text.size() - 2));
  if (!components) return std::nullopt;
  std::optional<double>* coordinates[] = {&point.x, &point.y, &point.z};
  bool any = false;
  for (size_t i = 0; i < components->size(); ++i) {
    const std::string_view component = Trim((*components)[i]);
    // A blank component leaves its coordinate unset rather than zero. "<,,5>" is a relative point
    // with only z given, and "[1,2]" an absolute one without z.
    if (component.empty()) continue;
    const auto length = units::ParseLength(component, static_cast<units::LengthUnit>(units.lengthUnit));
    if (!length) return std::nullopt;
    *coordinates[i] = *length;
    any = true;
  }
  // Brackets holding nothing but blanks and separators, such as "[,,]", are no point.
  return any ? std::optional(point) : std::nullopt;
}

bool TypedValue::HasSegmentSuffix() const {
  return !text_.empty() && (text_.back() == 's' || text_.back() == 'S');
}

std::optional<int32_t> TypedValue::ParseSegmentCount(int32_t minimum, int32_t maximum) const {
  if (!HasSegmentSuffix()) return std::nullopt;
  std::string_view digits = std::string_view(text_).substr(0, text_.size() - 1);
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  // Refuses "s" and "-s", which have a suffix but no number.
  if (digits.empty()) return std::nullopt;
  // Accumulating the magnitude as a negative number reaches the most negative value without overflow.
  constexpr int32_t kLimit = std::numeric_limits<int32_t>::max() / 10;
  // The range ends in 8 on the negative side and 7 on the positive, so "-2147483648s" can be read
  // and "2147483648s" is refused.
  const int32_t last_digit = negative ? 8 : 7;
  int32_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const int32_t digit = c - '0';
    // Tested before the multiplication, so the step below can't overflow.
    if (magnitude < -kLimit || (magnitude == -kLimit && digit > last_digit)) return std::nullopt;
    magnitude = magnitude * 10 - digit;
  }
  const int32_t value = negative ? magnitude : -magnitude;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

void TypedValue::ValidateLength(MeasurementBox& box, bool can_apply, std::string_view message) const {
  const std::optional<double> length = ParsePositiveLength();
  // Unreadable text takes precedence, so the caller's message appears only for a positive length
  // that can't be applied.
  if (!length) {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = "Not a positive length";
  } else if (can_apply) {
    box.state = MeasurementBox::State::kTypedValid;
    box.message = "→ " + FormatLength(*length);
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = message;
  }
}

void TypedValue::ShowLength(MeasurementBox& box, std::optional<double> sign) const {
  if (const std::optional<double> length = ParseLength()) {
    box.state = MeasurementBox::State::kTypedValid;
    // With a sign of -1, a typed 5 is shown as -5 and a typed -5 as 5. Without a sign only the
    // magnitude is shown.
    box.message = "→ " + FormatLength(sign ? *length * *sign : std::abs(*length));
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = "Not a length";
  }
}

// Each axis is judged separately, so one coordinate may snap while the others keep their exact
// values.
cgmath::Point3<double> SnapToNanometre(const cgmath::Point3<double>& point) {
  return {SnapCoordinate(point.x), SnapCoordinate(point.y), SnapCoordinate(point.z)};
}

}  // namespace tools
