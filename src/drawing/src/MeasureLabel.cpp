// The pixel size of a text label, from the font measurements.
#include "drawing/MeasureLabel.h"

#include "foundation/fonts/LabelText.h"

namespace drawing {

LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view font_family) {
  const fonts::TextSize size = fonts::MeasureText(label, font_size, font_family);
  return LabelSize{static_cast<float>(size.width), static_cast<float>(size.height)};
}

}  // namespace drawing
