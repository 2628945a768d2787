// Reads SVG text into the form librsvg draws and the shapes the raster options adjust.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/detail/SvgDocumentData.h"

namespace image::detail {

struct SvgTree {
  std::string text;
  std::vector<SvgShape> shapes;
};

// Nothing when the text is not well-formed XML or its root is not an svg element.
[[nodiscard]] std::optional<SvgTree> ReadSvgTree(std::string_view text);

}  // namespace image::detail
