// The size of a text label in pixels, until the text and fonts subsystem takes label measuring over.
#pragma once

#include <string_view>

namespace drawing {

struct LabelSize {
  float width = 0;
  float height = 0;
  friend bool operator==(const LabelSize&, const LabelSize&) = default;
};

// Width: the widest line's advance; height: the font size plus one line height per further line ('\n' breaks a
// line). Only the default font is installed, so every family measures with it; malformed UTF-8 measures as the
// replacement character. When the font file cannot be read, widths are 0.
LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view font_family);

}  // namespace drawing
