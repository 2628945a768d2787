// Placing a string's glyphs on lines with the face's advances and kerning.
#include "foundation/fonts/TextOutlines.h"
#include "foundation/text/Utf8.h"

namespace fonts {

TextLayout LayOutText(std::string_view text, const FontFace& face) {
  TextLayout layout;
  double pen = 0;
  int line = 0;
  int previous = 0;  // glyph 0 counts as no previous glyph, so it is never kerned
  for (size_t at = 0; at < text.size();) {
    const char32_t character = NextUtf8CodePoint(text, at);
    if (character == U'\r') continue;
    if (character == U'\n') {
      ++line;
      ++layout.lineCount;
      pen = 0;
      previous = 0;
      continue;
    }
    int glyph = stbtt_FindGlyphIndex(&face.info, static_cast<int>(character));
    if (glyph < 0 || glyph >= face.info.numGlyphs) glyph = 0;
    if (previous != 0) pen += stbtt_GetGlyphKernAdvance(&face.info, previous, glyph);
    layout.glyphs.push_back({glyph, pen, line});
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyph, &advance, &bearing);
    pen += advance;
    if (pen > layout.width) layout.width = pen;
    previous = glyph;
  }
  return layout;
}

}  // namespace fonts
