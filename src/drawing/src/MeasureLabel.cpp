// Label measuring over the default font with stb_truetype (whose implementation the system's libstb holds).
#include "drawing/MeasureLabel.h"

#include <stb_truetype.h>

#include <algorithm>
#include <optional>
#include <string>

#include "foundation/files/WholeFile.h"
#include "foundation/text/Utf8.h"

namespace fonts {

namespace {

constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LoadedFont {
  std::string bytes;  // stb_truetype reads the font in place: keep it alive with the info
  stbtt_fontinfo info{};
};

// Loaded once on first use; nothing when the file is missing or not a font.
const LoadedFont* DefaultFont() {
  static const std::optional<LoadedFont> font = []() -> std::optional<LoadedFont> {
    LoadedFont loaded;
    loaded.bytes = ReadFileToString(kDefaultFontPath);
    if (loaded.bytes.empty()) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(loaded.bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || stbtt_InitFont(&loaded.info, data, offset) == 0) return std::nullopt;
    return loaded;
  }();
  // The info points into `bytes`, which the optional keeps in place for the process's lifetime.
  return font ? &*font : nullptr;
}

}  // namespace

LabelSize MeasureLabel(std::string_view label, float font_size, std::string_view /*font_family*/) {
  const LoadedFont* font = DefaultFont();
  float scale = 0;
  float line_height = 0;
  if (font != nullptr) {
    scale = stbtt_ScaleForPixelHeight(&font->info, font_size);
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &line_gap);
    line_height = static_cast<float>(ascent - descent + line_gap) * scale;
  } else {
    line_height = font_size;
  }

  float widest = 0;
  float line_width = 0;
  int previous_glyph = 0;
  int line_breaks = 0;
  for (size_t at = 0; at < label.size();) {
    const char32_t code_point = NextUtf8CodePoint(label, at);
    if (code_point == U'\n') {
      ++line_breaks;
      line_width = 0;
      previous_glyph = 0;
      continue;
    }
    if (font == nullptr) continue;
    const int glyph = stbtt_FindGlyphIndex(&font->info, static_cast<int>(code_point));
    int advance = 0, left_bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &left_bearing);
    const int kern = previous_glyph != 0 ? stbtt_GetGlyphKernAdvance(&font->info, previous_glyph, glyph) : 0;
    line_width += static_cast<float>(advance + kern) * scale;
    widest = std::max(widest, line_width);
    previous_glyph = glyph;
  }
  return LabelSize{widest, font_size + static_cast<float>(line_breaks) * line_height};
}

}  // namespace fonts
