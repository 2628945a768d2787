// Laying a label out in the default font: where each glyph's pen position falls, line by line.
#pragma once

#include <stb_truetype.h>

#include <string>
#include <string_view>
#include <vector>

namespace drawing::detail {

struct LoadedFont {
  std::string bytes;  // stb_truetype reads the font in place: keep it alive with the info
  stbtt_fontinfo info{};
};

// Loaded once on first use and kept for the process's lifetime; null when the file is missing or not a font.
const LoadedFont* DefaultFont();

struct PlacedGlyph {
  int glyph = 0;
  float pen_x = 0;  // pixels from the line's start
  int line = 0;     // 0 for the first line
};

struct LabelLayout {
  const LoadedFont* font = nullptr;  // null: no glyphs, every width 0
  float scale = 0;                   // pixels per font unit
  float ascent = 0;                  // pixels from a line's top to its baseline
  float line_height = 0;             // pixels from one baseline to the next
  float width = 0;                   // the widest line's advance
  int line_breaks = 0;
  std::vector<PlacedGlyph> glyphs;
};

// Only the default font is installed, so every family lays out with it. '\n' breaks a line; malformed UTF-8 lays out
// as the replacement character; pairs are kerned.
LabelLayout LayOutLabel(std::string_view label, float font_size);

}  // namespace drawing::detail
