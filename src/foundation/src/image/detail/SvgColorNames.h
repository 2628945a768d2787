// The colour keywords of CSS, which SVG paints accept besides numeric colours.
#pragma once

#include <string_view>

namespace image::detail {

// `name` in lower case.
[[nodiscard]] bool IsCssColorName(std::string_view name);

}  // namespace image::detail
