// Font files installed on the computer are outside input: a face that passes the checks must be safe for every
// read stb_truetype makes while laying out and outlining a few characters, name tables must read safely, and the
// outlines of those characters must flatten and unite into well-formed polygons.
#include <cstdint>
#include <span>

#include "fonts/detail/SignedArea.h"
#include "foundation/fonts/FontFace.h"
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
  for (const uint32_t face_index : {0u, 1u}) {
    // The checks, the CFF checks and the bounding of the CFF buffers all happen in opening the face.
    const auto face = fonts::OpenInstalledFace({file.begin(), file.end()}, face_index);
    if (!face) continue;
    const uint32_t glyph_count = fonts::ValidateFace(file, face_index)->glyphCount;
    // A, o, V, 8, the euro sign and a character beyond the basic plane, on two lines and with a bad byte.
    const std::string_view text = "Ao\r\nV8\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
    const fonts::TextLayout layout = fonts::LayOutText(text, *face);
    if (layout.lineCount != 2 || layout.glyphs.size() != 7) __builtin_trap();
    for (const fonts::GlyphPlacement& placement : layout.glyphs) {
      if (placement.glyph < 0 || placement.glyph >= static_cast<int>(glyph_count)) __builtin_trap();
      for (const fonts::Contour& contour : fonts::FlattenGlyph(*face, placement.glyph, 1))
        if (contour.size() < 3) __builtin_trap();
    }
    CheckPolygons(fonts::BuildTextPolygons(text, 1, 0.0025, *face));
  }
  return 0;
}
