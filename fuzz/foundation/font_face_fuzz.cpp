// Font files installed on the computer are outside input: a face that passes the checks must be safe for every
// read stb_truetype makes while laying out and outlining a few characters, and name tables must read safely.
#include <stb_truetype.h>

#include <cstdint>
#include <span>

#include "foundation/fonts/FontReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  (void)fonts::ReadFontNames(file);
  for (const uint32_t face : {0u, 1u}) {
    const auto info = fonts::ValidateFace(file, face);
    // The charstrings of CFF outlines are checked by the loader, beyond the framing checked here.
    if (!info || !info->cff.empty()) continue;
    stbtt_fontinfo font;
    const int offset = stbtt_GetFontOffsetForIndex(data, static_cast<int>(face));
    if (offset < 0 || stbtt_InitFont(&font, data, offset) == 0) continue;
    // Positioning tables are never consulted for a checked face; the kern table only when its pairs fit.
    font.gpos = 0;
    if (!info->hasKerning) font.kern = 0;
    int previous = 0;
    // A, o, V, 8, the euro sign and a character beyond the basic plane.
    for (const int character : {0x41, 0x6F, 0x56, 0x38, 0x20AC, 0x1F600}) {
      const int glyph = stbtt_FindGlyphIndex(&font, character);
      stbtt_vertex* vertices = nullptr;
      const int count = stbtt_GetGlyphShape(&font, glyph, &vertices);
      if (count < 0) __builtin_trap();
      stbtt_FreeShape(&font, vertices);
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
      (void)stbtt_GetGlyphKernAdvance(&font, previous, glyph);
      previous = glyph;
    }
  }
  return 0;
}
