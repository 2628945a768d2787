// The icon glyphs of the interface fonts: square custom glyphs at U+E000 onwards, painted from their SVG artwork
// into the atlas once it is built.
#pragma once

#include <imgui.h>

#include <vector>

namespace gui::detail {

inline constexpr ImWchar kFirstIconGlyph = 0xE000;

// Reserves a rectangle for every icon glyph in the font; returns the atlas rectangle ids.
std::vector<int> ReserveIconGlyphs(ImFontAtlas& atlas, ImFont& font, float size);
// After the atlas was built: paints each reserved rectangle with its glyph as white coverage.
void PaintIconGlyphs(ImFontAtlas& atlas, const std::vector<int>& rectangles);

}  // namespace gui::detail
