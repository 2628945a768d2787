// Label measuring: the laid-out label's widest line and its line count.
#include "drawing/MeasureLabel.h"

#include "detail/LabelLayout.h"

namespace drawing {

LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view /*font_family*/) {
  const detail::LabelLayout layout = detail::LayOutLabel(label, font_size);
  return LabelSize{layout.width, font_size + static_cast<float>(layout.line_breaks) * layout.line_height};
}

}  // namespace drawing
