// Parsing the CSS values of SVG painting properties and resolving shapes' paints.
#include "image/detail/SvgStyle.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "foundation/text/AsciiCase.h"
#include "image/detail/SvgColorNames.h"

namespace image::detail {
namespace {

// Turns CSS text into paints and numbers, then layers an element's declarations over the style
// inherited from its parent. A style attribute is first split into name and value pairs, and each
// value then goes to the paint, opacity or length parser. Those parsers return nothing for text
// they don't accept, and the style keeps the value it had. A parsed colour carries its alpha apart
// from an opaque spelling of the same colour. currentColor stays symbolic until ResolvePaint is
// given the colour to put in its place.
std::string_view TrimCss(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A leading number (an optional sign, digits, fraction, exponent) and the rest of the text.
std::optional<std::pair<double, std::string_view>> ParseCssNumber(std::string_view text) {
  // std::from_chars accepts a minus sign but not a plus, so the plus is dropped first. It skips no
  // whitespace either, which is why callers trim.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // std::from_chars also reads "inf" and "nan" as numbers; the finite check keeps them out of
  // later arithmetic and clamps.
  if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return std::pair{value, text.substr(static_cast<size_t>(end - text.data()))};
}

// A number, or a percentage as a fraction.
std::optional<double> ParseCssFraction(std::string_view text) {
  const auto number = ParseCssNumber(TrimCss(text));
  if (!number) return std::nullopt;
  // Whatever follows the number must be nothing or exactly "%": "50%" gives 0.5, while "50 %" and
  // "50px" are refused.
  if (number->second.empty()) return number->first;
  if (number->second == "%") return number->first / 100.0;
  return std::nullopt;
}

// Upper-case digits return -1, so callers pass lower-cased text.
int CssHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<SvgPaint> ParseHexColor(const std::string& lower) {
  const std::string_view digits = std::string_view(lower).substr(1);
  // A lone "#" passes this test with no digits and is refused by the switch's default.
  if (!std::ranges::all_of(digits, [](char c) { return CssHexDigit(c) >= 0; })) return std::nullopt;
  switch (digits.size()) {
    case 3:
    case 6:
      return SvgPaint{SvgPaint::Kind::kColor, lower, 1.0, lower};
    case 4:
      // A single digit stands for itself doubled, hence 17: "#f008" has alpha 8 * 17 / 255, about
      // 0.53, and "#f00" as its opaque form.
      return SvgPaint{SvgPaint::Kind::kColor, lower, CssHexDigit(digits[3]) * 17 / 255.0, lower.substr(0, 4)};
    case 8:
      // "#ff000080" gives (8 * 16 + 0) / 255, about 0.50, with "#ff0000" as its opaque form.
      return SvgPaint{SvgPaint::Kind::kColor, lower, (CssHexDigit(digits[6]) * 16 + CssHexDigit(digits[7])) / 255.0,
                      lower.substr(0, 7)};
    default:
      return std::nullopt;
  }
}

// rgb(), rgba(), hsl() and hsla() with commas, spaces or a slash before the alpha.
std::optional<SvgPaint> ParseFunctionalColor(const std::string& lower) {
  const size_t open = lower.find('(');
  if (open == std::string::npos || lower.back() != ')') return std::nullopt;
  const std::string_view name = std::string_view(lower).substr(0, open);
  const bool rgb = name == "rgb" || name == "rgba";
  if (!rgb && name != "hsl" && name != "hsla") return std::nullopt;
  std::vector<std::string_view> parts;
  // The opening bracket and the final ')' are both known to exist, so the length cannot wrap below
  // zero.
  std::string_view inner = std::string_view(lower).substr(open + 1, lower.size() - open - 2);
  while (!inner.empty()) {
    const size_t cut = inner.find_first_of(", /");
    const std::string_view part = inner.substr(0, cut);
    // Adjacent separators leave empty parts, which are dropped: "1, 2 3 / 50%" yields four parts.
    // The three separators are interchangeable, so only the count of parts tells whether there is
    // an alpha.
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    inner.remove_prefix(cut + 1);
  }
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  // The components are restated in the raster style sheet, so they hold nothing that could end a declaration.
  const auto is_component = [](std::string_view part) {
    return std::ranges::all_of(part, [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '+' || c == '-' || c == '%';
    });
  };
  // The alpha is left out of this check because it must parse as a number or percentage below.
  if (!std::ranges::all_of(std::span(parts).first(3), is_component)) return std::nullopt;
  double alpha = 1.0;
  if (parts.size() == 4) {
    const auto parsed = ParseCssFraction(parts[3]);
    if (!parsed) return std::nullopt;
    alpha = std::clamp(*parsed, 0.0, 1.0);
  }
  // The colour is rebuilt without its alpha: "rgba(255 0 0 / 50%)" becomes "rgb(255, 0, 0)" with
  // alpha 0.5.
  std::string opaque = rgb ? "rgb(" : "hsl(";
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) opaque += ", ";
    opaque += parts[i];
  }
  opaque += ')';
  return SvgPaint{SvgPaint::Kind::kColor, lower, alpha, opaque};
}

// Quotes, spaces, brackets and semicolons are excluded, so a quoted url("#a") is refused.
bool IsReferenceCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

}  // namespace

// url(...) with an optional fallback paint; the reference is restated in the raster style sheet, so it is limited
// to the characters of plain ids and fragments.
std::optional<SvgPaint> ParseReference(std::string_view value) {
  const size_t close = value.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  // The caller has already matched "url(", so the first ')' is at index 4 or later and the
  // subtraction cannot wrap.
  const std::string_view target = value.substr(4, close - 4);
  if (target.empty() || !std::ranges::all_of(target, IsReferenceCharacter)) return std::nullopt;
  const std::string_view fallback = TrimCss(value.substr(close + 1));
  if (!fallback.empty()) {
    const auto paint = ParsePaint(fallback);
    // A fallback may not be another reference, so at most one url() is restated.
    if (!paint || paint->kind == SvgPaint::Kind::kReference) return std::nullopt;
    // The fallback is restated from its parsed text, not from the input. Black fills the opaque
    // colour because a reference has no single colour here.
    return SvgPaint{SvgPaint::Kind::kReference, fmt::format("url({}) {}", target, paint->text), 1.0, "#000000"};
  }
  return SvgPaint{SvgPaint::Kind::kReference, fmt::format("url({})", target), 1.0, "#000000"};
}

// Declarations keep their order and duplicates, which lets the later one win when they are
// applied.
SvgDeclarations ParseStyleAttribute(std::string_view style) {
  SvgDeclarations declarations;
  while (!style.empty()) {
    const size_t end = style.find(';');
    const std::string_view declaration = style.substr(0, end);
    // The declaration is consumed before any check can skip it, so each pass shortens the text and
    // the loop ends.
    style.remove_prefix(end == std::string_view::npos ? style.size() : end + 1);
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = TrimCss(declaration.substr(0, colon));
    std::string_view value = TrimCss(declaration.substr(colon + 1));
    // A priority mark is cut off: "red !important" yields "red".
    if (const size_t bang = value.find('!'); bang != std::string_view::npos) value = TrimCss(value.substr(0, bang));
    if (name.empty() || value.empty()) continue;
    declarations.emplace_back(AsciiLower(name), std::string(value));
  }
  return declarations;
}

std::optional<SvgPaint> ParsePaint(std::string_view value) {
  const std::string lower = AsciiLower(TrimCss(value));
  if (lower.empty()) return std::nullopt;
  if (lower == "none") return SvgPaint{};
  if (lower == "currentcolor") return SvgPaint{SvgPaint::Kind::kCurrentColor, "currentColor", 1.0, "currentColor"};
  // The original spelling is passed on, not the lower-cased copy, because ids are case-sensitive.
  if (lower.starts_with("url(")) return ParseReference(TrimCss(value));
  // Tested ahead of the colour names so that it gets alpha 0; its opaque form is black.
  if (lower == "transparent") return SvgPaint{SvgPaint::Kind::kColor, lower, 0.0, "#000000"};
  if (lower.front() == '#') return ParseHexColor(lower);
  if (lower.find('(') != std::string::npos) return ParseFunctionalColor(lower);
  if (IsCssColorName(lower)) return SvgPaint{SvgPaint::Kind::kColor, lower, 1.0, lower};
  return std::nullopt;
}

std::optional<double> ParseOpacity(std::string_view value) {
  const auto fraction = ParseCssFraction(value);
  if (!fraction) return std::nullopt;
  // Out-of-range values are clamped, not refused: "150%" becomes 1 and "-0.2" becomes 0.
  return std::clamp(*fraction, 0.0, 1.0);
}

// Converts to pixels at 96 per inch, so "3pt" gives 3 * 96 / 72 = 4. Negative lengths are refused,
// as are units outside the table, such as "%" and "em".
std::optional<double> ParseLength(std::string_view value) {
  const auto number = ParseCssNumber(TrimCss(value));
  if (!number || number->first < 0.0) return std::nullopt;
  const std::string unit = AsciiLower(TrimCss(number->second));
  constexpr std::pair<std::string_view, double> kUnits[] = {{"", 1.0},          {"px", 1.0},  {"pt", 96.0 / 72.0},
                                                            {"pc", 16.0},       {"in", 96.0}, {"cm", 96.0 / 2.54},
                                                            {"mm", 96.0 / 25.4}};
  for (const auto& [name, factor] : kUnits) {
    if (unit == name) return number->first * factor;
  }
  return std::nullopt;
}

SvgElementStyle ApplyDeclarations(const SvgInheritedStyle& parent, const SvgDeclarations& declarations) {
  // Only the inherited part is copied from the parent; opacity and display start from the element
  // style's own defaults.
  SvgElementStyle style{parent};
  auto& inherited = style.inherited;
  for (const auto& [name, value] : declarations) {
    if (AsciiLower(value) == "inherit") continue;
    if (name == "fill") {
      if (auto paint = ParsePaint(value)) inherited.fill = std::move(*paint);
    } else if (name == "stroke") {
      if (auto paint = ParsePaint(value)) inherited.stroke = std::move(*paint);
    } else if (name == "color") {
      // Only a concrete colour is stored, since this is what currentColor resolves to. "none", a
      // url() or currentColor itself leaves the inherited colour in place.
      if (auto paint = ParsePaint(value); paint && paint->kind == SvgPaint::Kind::kColor) {
        inherited.color = std::move(*paint);
      }
    } else if (name == "fill-opacity") {
      inherited.fill_opacity = ParseOpacity(value).value_or(inherited.fill_opacity);
    } else if (name == "stroke-opacity") {
      inherited.stroke_opacity = ParseOpacity(value).value_or(inherited.stroke_opacity);
    } else if (name == "stroke-width") {
      inherited.stroke_width = ParseLength(value).value_or(inherited.stroke_width);
    } else if (name == "opacity") {
      style.opacity = ParseOpacity(value).value_or(style.opacity);
    } else if (name == "visibility") {
      const std::string lower = AsciiLower(value);
      // Any other value clears the flag, so a visible child can show inside a hidden parent.
      inherited.visibility_hidden = lower == "hidden" || lower == "collapse";
    } else if (name == "display") {
      style.display_none = AsciiLower(value) == "none";
    }
  }
  return style;
}

// Call it once all declarations are applied, because "color" may come after the "fill" or "stroke"
// that refers to it. Other kinds of paint are returned unchanged.
SvgPaint ResolvePaint(const SvgPaint& paint, const SvgPaint& color) {
  return paint.kind == SvgPaint::Kind::kCurrentColor ? color : paint;
}

}  // namespace image::detail
