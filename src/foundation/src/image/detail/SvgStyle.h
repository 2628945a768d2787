// The painting properties of SVG shapes that rasterising adjusts, and the parsing of their CSS values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace image::detail {

struct SvgPaint {
  enum class Kind { kNone, kColor, kCurrentColor, kReference };
  Kind kind = Kind::kNone;
  std::string text;         // as written, the value to restate when the paint moves to another property
  double alpha = 1.0;       // the colour's own alpha; 1 for references
  std::string opaque_text;  // the colour without its alpha; solid black for references
};

// Inherited along the tree, as the SVG cascade does for these properties.
struct SvgInheritedStyle {
  SvgPaint fill{SvgPaint::Kind::kColor, "#000000", 1.0, "#000000"};
  SvgPaint stroke;
  SvgPaint color{SvgPaint::Kind::kColor, "#000000", 1.0, "#000000"};
  double fill_opacity = 1.0;
  double stroke_opacity = 1.0;
  double stroke_width = 1.0;
  bool visibility_hidden = false;
};

// Declarations of one element, presentation attributes first and its style attribute after, so later ones win.
using SvgDeclarations = std::vector<std::pair<std::string, std::string>>;

// "a: b; c: d" into trimmed pairs with lower-case names; "!important" is dropped.
[[nodiscard]] SvgDeclarations ParseStyleAttribute(std::string_view style);

[[nodiscard]] std::optional<SvgPaint> ParsePaint(std::string_view value);
[[nodiscard]] std::optional<SvgPaint> ParseReference(std::string_view value);
// A number or a percentage, clamped to 0..1.
[[nodiscard]] std::optional<double> ParseOpacity(std::string_view value);
// A non-negative length in document units (pixels at 96 dots per inch).
[[nodiscard]] std::optional<double> ParseLength(std::string_view value);

// The element's effective style from its parent's and its declarations. `opacity` and `display` are not
// inherited, so they describe the element alone.
struct SvgElementStyle {
  SvgInheritedStyle inherited;
  double opacity = 1.0;
  bool display_none = false;
};
[[nodiscard]] SvgElementStyle ApplyDeclarations(const SvgInheritedStyle& parent, const SvgDeclarations& declarations);

// A paint with currentColor resolved against the colour property.
[[nodiscard]] SvgPaint ResolvePaint(const SvgPaint& paint, const SvgPaint& color);

}  // namespace image::detail
