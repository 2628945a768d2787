// Font files installed on the computer are outside input: a face that passes the checks must be safe for every
// read stb_truetype makes while laying out and outlining a few characters, name tables must read safely, and the
// outlines of those characters must flatten and unite into well-formed polygons.
#include <stb_truetype.h>

#include <cstdint>
#include <span>

#include "fonts/detail/SignedArea.h"
#include "foundation/fonts/FontReader.h"
#include "foundation/fonts/TextOutlines.h"

namespace {

void CheckPolygons(const std::vector<fonts::TextPolygon>& polygons) {
  for (const fonts::TextPolygon& polygon : polygons) {
    if (polygon.outer.size() < 3 || fonts::detail::SignedArea(polygon.outer) <= 0) __builtin_trap();
    for (const fonts::Contour& hole : polygon.holes)
      if (hole.size() < 3 || fonts::detail::SignedArea(hole) >= 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  (void)fonts::ReadFontNames(file);
  for (const uint32_t face : {0u, 1u}) {
    const auto info = fonts::ValidateFace(file, face);
    // The charstrings of CFF outlines are checked by the loader, beyond the framing checked here.
    if (!info || !info->cff.empty()) continue;
    fonts::FontFace font;
    const int offset = stbtt_GetFontOffsetForIndex(data, static_cast<int>(face));
    if (offset < 0 || stbtt_InitFont(&font.info, data, offset) == 0) continue;
    // Positioning tables are never consulted for a checked face; the kern table only when its pairs fit.
    font.info.gpos = 0;
    if (!info->hasKerning) font.info.kern = 0;
    stbtt_GetFontVMetrics(&font.info, &font.ascent, &font.descent, &font.lineGap);
    // A, o, V, 8, the euro sign and a character beyond the basic plane, on two lines and with a bad byte.
    const std::string_view text = "Ao\r\nV8\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
    const fonts::TextLayout layout = fonts::LayOutText(text, font);
    if (layout.lineCount != 2 || layout.glyphs.size() != 7) __builtin_trap();
    for (const fonts::GlyphPlacement& placement : layout.glyphs) {
      if (placement.glyph < 0 || placement.glyph >= static_cast<int>(info->glyphCount)) __builtin_trap();
      for (const fonts::Contour& contour : fonts::FlattenGlyph(font, placement.glyph, 1))
        if (contour.size() < 3) __builtin_trap();
    }
    if (font.ascent > font.descent) CheckPolygons(fonts::BuildTextPolygons(text, 1, 0.0025, font));
  }
  return 0;
}
