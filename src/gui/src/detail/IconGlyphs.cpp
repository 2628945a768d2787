// Reserving and painting the icon glyphs of the interface fonts from their SVG artwork.
#include "detail/IconGlyphs.h"

#include <cmath>

#include "detail/Artwork.h"
#include "foundation/image/Svg.h"

namespace gui::detail {

// Runs before the atlas is built, because packing needs the rectangles; the returned ids are what
// PaintIconGlyphs later looks up. At size 16 the side is 14 (13.76 rounded), the top offset 1 and
// the advance 16.
std::vector<int> ReserveIconGlyphs(ImFontAtlas& atlas, ImFont& font, float size) {
  // A little smaller than the text so that the glyph sits inside the line like a capital letter.
  const int side = static_cast<int>(std::lround(size * 0.86f));
  const float top = std::round((size - static_cast<float>(side)) * 0.5f);
  std::vector<int> rectangles;
  for (size_t index = 0; index < IconGlyphs().size(); ++index) {
    // The code point carries the artwork's index, which painting recovers by subtraction.
    rectangles.push_back(atlas.AddCustomRectFontGlyph(&font, static_cast<ImWchar>(kFirstIconGlyph + index), side, side,
                                                      static_cast<float>(side) + 2.0f, {1.0f, top}));
  }
  return rectangles;
}

void PaintIconGlyphs(ImFontAtlas& atlas, const std::vector<int>& rectangles) {
  unsigned char* pixels = nullptr;
  int atlas_width = 0;
  int atlas_height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
  if (pixels == nullptr) return;
  for (const int id : rectangles) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(id);
    if (rect == nullptr || !rect->IsPacked()) continue;
    // An id below the first icon glyph wraps to a huge value, so the one upper bound check rejects
    // it too.
    const size_t glyph = rect->GlyphID - kFirstIconGlyph;
    if (glyph >= IconGlyphs().size()) continue;
    const std::expected<image::SvgDocument, std::string> document = image::ParseSvg(IconGlyphs()[glyph].text);
    // Artwork that fails to parse leaves its own rectangle unpainted; the rest still get drawn.
    if (!document) continue;
    const image::SvgSize size = image::GetSvgSize(*document);
    // Scaling by the longer side keeps the proportions: 28 by 14 artwork in a 14 pixel square is
    // drawn at 0.5, as 14 by 7.
    const image::ImageBitmap bitmap = image::RasterizeSvg(*document, rect->Width, rect->Height,
                                                          {.scale = rect->Width / std::max(size.width, size.height)});
    for (int y = 0; y < rect->Height; ++y) {
      for (int x = 0; x < rect->Width; ++x) {
        unsigned char* out = pixels + (static_cast<size_t>(rect->Y + y) * atlas_width + rect->X + x) * 4;
        // Only alpha comes from the artwork, so its own colours are lost and the text colour tints
        // the icon.
        out[0] = out[1] = out[2] = 255;
        out[3] = bitmap.pixels[(static_cast<size_t>(y) * rect->Width + x) * 4 + 3];
      }
    }
  }
}

}  // namespace gui::detail
