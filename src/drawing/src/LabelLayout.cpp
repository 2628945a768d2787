// Label layout over the default font with stb_truetype (whose implementation the system's libstb holds).
#include "detail/LabelLayout.h"

#include <algorithm>
#include <optional>

#include "foundation/files/WholeFile.h"
#include "foundation/text/Utf8.h"

namespace drawing::detail {

namespace {

// Reads one font file and walks a label's code points with a pen, recording where each glyph goes.
// LayOutLabel takes scale and line metrics from DefaultFont, then adds kerning and advances in
// pixels, starting afresh at each line break.
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

const LoadedFont* DefaultFont() {
  // The static makes the first call do the loading, and a failure is kept too: a font file that
  // appears later is not picked up.
  static const std::optional<LoadedFont> font = []() -> std::optional<LoadedFont> {
    LoadedFont loaded;
    loaded.bytes = ReadFileToString(kDefaultFontPath);
    if (loaded.bytes.empty()) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(loaded.bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || stbtt_InitFont(&loaded.info, data, offset) == 0) return std::nullopt;
    // Moved, not copied: the string hands over its heap buffer, so the info's pointer into the
    // bytes stays good.
    return loaded;
  }();
  // The info points into `bytes`, which the optional keeps in place.
  return font ? &*font : nullptr;
}

LabelLayout LayOutLabel(std::string_view label, float font_size) {
  LabelLayout layout;
  layout.font = DefaultFont();
  layout.line_height = font_size;
  if (layout.font != nullptr) {
    layout.scale = stbtt_ScaleForPixelHeight(&layout.font->info, font_size);
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&layout.font->info, &ascent, &descent, &line_gap);
    layout.ascent = static_cast<float>(ascent) * layout.scale;
    // stb_truetype gives the descent as a negative number, so subtracting it adds the part below
    // the baseline. The scale makes ascent minus descent equal font_size; the line gap comes on
    // top.
    layout.line_height = static_cast<float>(ascent - descent + line_gap) * layout.scale;
  }

  float pen_x = 0;
  int previous_glyph = 0;
  for (size_t at = 0; at < label.size();) {
    // Moves `at` past the code point, which is why the loop header has no step.
    const char32_t code_point = NextUtf8CodePoint(label, at);
    if (code_point == U'\n') {
      ++layout.line_breaks;
      pen_x = 0;
      previous_glyph = 0;
      continue;
    }
    // Comes after the line break test so that breaks are counted even without a font.
    if (layout.font == nullptr) continue;
    const stbtt_fontinfo& info = layout.font->info;
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(code_point));
    int advance = 0, left_bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &left_bearing);
    // Zero marks the start of a line, where there is no pair to kern. The kerning must precede the
    // push so that the stored pen position includes it.
    if (previous_glyph != 0) {
      pen_x += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, previous_glyph, glyph)) * layout.scale;
    }
    layout.glyphs.push_back({glyph, pen_x, layout.line_breaks});
    pen_x += static_cast<float>(advance) * layout.scale;
    layout.width = std::max(layout.width, pen_x);
    previous_glyph = glyph;
  }
  return layout;
}

}  // namespace drawing::detail
