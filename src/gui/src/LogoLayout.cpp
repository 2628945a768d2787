// Placing the logo's mark and wordmark letters at a given position and width.
#include "detail/LogoLayout.h"

#include <string_view>

namespace gui::detail {

LogoLayout LayOutLogo(const ImFont& font, ImVec2 position, float width) {
  constexpr std::string_view kWordmark = "quarvel";
  const float s = width / kLogoDesignWidth;
  LogoLayout layout{.mark_position = {position.x - 31.2f * s, position.y - 30.24f * s},
                    .mark_scale = 0.48f * s,
                    .letter_size = 211.2f * s,
                    .baseline = position.y + 150.595f * s};
  const float to_pixels = font.FontSize > 0.0f ? layout.letter_size / font.FontSize : 0.0f;
  layout.letter_top = layout.baseline - font.Ascent * to_pixels;
  float pen = position.x + 229.36f * s;
  for (size_t index = 0; index < kWordmark.size(); ++index) {
    const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(kWordmark[index]));
    layout.letters.push_back({.letter = kWordmark[index], .pen = pen});
    if (index + 1 == kWordmark.size()) {
      // The dot stands over the middle of the last letter's ink, not of its advance.
      const float ink_middle = glyph != nullptr ? 0.5f * (glyph->X0 + glyph->X1) * to_pixels : 0.0f;
      const float k = 0.176f * s;
      const ImVec2 centre{pen + ink_middle, layout.baseline - 657.0f * k};
      layout.dot_min = {centre.x - 80.0f * k, centre.y - 80.0f * k};
      layout.dot_max = {centre.x + 80.0f * k, centre.y + 80.0f * k};
      layout.dot_rounding = 29.0f * k;
    } else if (glyph != nullptr) {
      // The letters are set a little tighter than the font spaces them.
      pen += glyph->AdvanceX * to_pixels - 3.52f * s;
    }
  }
  return layout;
}

}  // namespace gui::detail
