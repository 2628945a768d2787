// The size of a text label in pixels.
#pragma once

#include <string_view>

namespace drawing {

struct LabelSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const LabelSize&, const LabelSize&) = default;
};

// Width: the widest line's advance; height: the font size (the span from descent to ascent) plus one line pitch per
// further line ('\n' breaks a line). `font_family` is a font id; a font that cannot be loaded measures in the default
// face. Malformed UTF-8 measures as the replacement character.
LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view font_family);

}  // namespace drawing
