// Parsing and describing typed copy-array input ('x5', '/3', scale words) and placing each copy of an array.
#include "tools/CopyArray.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace tools {
namespace {

constexpr std::string_view kCountMessage = "Enter xN or /N with a whole count from 1 to 1000.";
constexpr std::string_view kScaleMessage = "Enter a positive scale for each copy, such as 80% or 0.8.";
constexpr std::string_view kRangeMessage =
    "The last copy would be scaled outside 1e-9 to 1e9; use fewer copies or a milder scale.";

bool IsOperator(char c) {
  return c == '*' || c == '/' || c == 'x';
}

// Only the space separates words; the rest starts after the run of spaces and loses its trailing spaces.
struct Words {
  std::string_view first;
  std::string_view rest;
};

// For "x5  80% " this gives "x5" and "80%". When only spaces follow the first word, the min keeps
// the prefix removal within bounds and rest ends up empty.
Words SplitWords(std::string_view text) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return {text, {}};
  std::string_view rest = text.substr(space);
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  rest.remove_suffix(rest.size() - (rest.find_last_not_of(' ') + 1));
  return {text.substr(0, space), rest};
}

bool IsCountWord(std::string_view word) {
  return !word.empty() && (IsOperator(word.front()) || IsOperator(word.back()));
}

struct Count {
  uint64_t count;
  bool divide;
};

// The word must not be empty, which IsCountWord ensures. The operator may stand on either side:
// "/3" and "3/" both give 3 with divide set, while a lone "x" leaves no digits and is refused.
std::expected<Count, std::string> ParseCountWord(std::string_view word) {
  const bool leading = IsOperator(word.front());
  const std::string_view digits = leading ? word.substr(1) : word.substr(0, word.size() - 1);
  uint64_t count = 0;
  const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!all_digits) return std::unexpected(std::string(kCountMessage));
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // A number too long for 64 bits sets the error code, so it gets the same message as a count
  // above the limit.
  if (error != std::errc{} || end != digits.data() + digits.size() || count < 1 || count > kMaxCopyCount) {
    return std::unexpected(std::string(kCountMessage));
  }
  return Count{count, word.front() == '/' || (!leading && word.back() == '/')};
}

std::expected<double, std::string> ParseScaleWord(std::string_view word) {
  const bool percent = word.ends_with('%');
  if (percent) word.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars also reads "inf" and "nan", which the finite test refuses; the end test refuses
  // trailing characters such as in "0.8a".
  if (word.empty() || error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) {
    return std::unexpected(std::string(kScaleMessage));
  }
  if (percent) value /= 100;
  // Tested after the division, so a percentage that becomes zero there is refused too.
  if (!(value > 0)) return std::unexpected(std::string(kScaleMessage));
  return value;
}

}  // namespace

bool IsCountOperator(uint32_t c) {
  return c == '*' || c == '/' || c == 'x';
}

double CopyArray::Fraction(uint64_t k) const {
  const auto copy = static_cast<double>(k);
  return divide ? copy / static_cast<double>(count) : copy;
}

// With scale 0.8 and count 3, multiplying puts copy 2 at 0.64, while dividing reaches 0.8 only at
// copy 3.
double CopyArray::ScaleAt(uint64_t k) const {
  return std::pow(scale, Fraction(k));
}

// Sums steps that shrink or grow with the scale, in units of the first step when multiplying:
// scale 0.5 puts copy 2 at (0.25 - 1) / (0.5 - 1) = 1.5, which is 1 + 0.5. When dividing, the last
// copy lands at 1. expm1 keeps precision for scales close to 1.
double CopyArray::OffsetAt(uint64_t k) const {
  const double c = std::log(scale);
  // At scale 1 the quotient below would be 0 / 0, so the spacing is even.
  if (std::abs(c) < 1e-12) return Fraction(k);
  return std::expm1(Fraction(k) * c) / std::expm1(c);
}

bool IsArrayInput(std::string_view text) {
  if (text.empty() || text.front() == ' ') return false;
  if (IsOperator(text.front())) return true;
  const Words words = SplitWords(text);
  // The first word has at least one character here, since text is not empty and does not begin
  // with a space.
  if (IsOperator(words.first.back())) return true;
  return words.rest.empty() && words.first.ends_with('%');
}

std::expected<CopyArray, std::string> ParseArrayInput(const CopyArray& current, std::string_view text) {
  // What the text leaves out keeps its current value: "x5" keeps the scale and "80%" keeps the
  // count. Empty text returns the current array if it passes the range test.
  CopyArray array = current;
  if (!text.empty() && text.front() != ' ') {
    const Words words = SplitWords(text);
    std::string_view scale_word = words.rest;
    if (IsCountWord(words.first)) {
      const auto count = ParseCountWord(words.first);
      if (!count) return std::unexpected(count.error());
      array.count = count->count;
      array.divide = count->divide;
    } else {
      if (!words.first.ends_with('%')) return std::unexpected(std::string(kScaleMessage));
      scale_word = words.first;
    }
    if (!scale_word.empty()) {
      const auto scale = ParseScaleWord(scale_word);
      if (!scale) return std::unexpected(scale.error());
      array.scale = *scale;
    }
  }
  // Only the last copy needs testing, as the scales run steadily from 1 towards it. A scale of
  // 0.01 with x5 ends at 1e-10 and is refused, but with /5 it ends at 0.01 and passes.
  const double last = array.divide ? array.scale : std::pow(array.scale, static_cast<double>(array.count));
  if (!std::isfinite(last) || last < 1e-9 || last > 1e9) return std::unexpected(std::string(kRangeMessage));
  return array;
}

std::expected<std::string, std::string> DescribeArrayInput(const CopyArray& current, std::string_view text) {
  if (text == "/") return "Divide: type a count";
  if (text == "*" || text == "x") return "Repeat: type a count";
  if (const auto parsed = ParseArrayInput(current, text)) {
    std::string line = fmt::format("→ {} {}", parsed->count, parsed->count == 1 ? "copy" : "copies");
    if (parsed->scale != 1.0) {
      line += parsed->divide ? fmt::format(", last at {:g}%", parsed->scale * 100)
                             : fmt::format(", {:g}% each", parsed->scale * 100);
    } else if (parsed->divide) {
      line += ", evenly spaced";
    }
    return line;
  }
  std::string_view tested;
  if (text.empty() || text.front() != ' ') {
    const Words words = SplitWords(text);
    tested = words.first;
    if (IsCountWord(words.first)) {
      if (!ParseArrayInput(current, words.first)) return std::unexpected("Count must be 1 to 1000");
      tested = words.rest;
    }
  }
  // Trying the scale with a single copy separates a valid scale that goes too far over the count
  // from one that fails by itself: "x5 1%" ends at 1e-10, "x1 1%" at 0.01.
  if (ParseArrayInput(CopyArray{}, fmt::format("x1 {}", tested))) return std::unexpected("Last copy out of size range");
  return std::unexpected("Invalid scale");
}

// The translation keeps the point fixed: at x = 10 with factor 0.5 it is 5, and 0.5 * 10 + 5 is 10
// again.
cgmath::Affine3<double> ScaleAboutPoint(const cgmath::Point3<double>& point, double factor) {
  return {{factor, 0, 0}, {0, factor, 0}, {0, 0, factor}, (1 - factor) * cgmath::AsVector(point)};
}

// Drops UTF-8 continuation bytes (0x80 to 0xBF) until a lead or ASCII byte has gone too, so a
// two-byte character takes two rounds. Empty text is left alone.
void RemoveLastCodePoint(std::string& text) {
  while (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if (last < 0x80 || last > 0xBF) return;
  }
}

}  // namespace tools
