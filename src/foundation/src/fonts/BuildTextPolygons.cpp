// A text's glyph outlines, united into polygons with holes and scaled to the text's height and lines.
#include "foundation/fonts/TextOutlines.h"

namespace fonts {

// Lays out the text, then flattens and unites each glyph in font units before moving and scaling
// it into place. Glyphs are united separately, so overlapping neighbours stay separate polygons.
std::vector<TextPolygon> BuildTextPolygons(std::string_view text, double height, double tolerance,
                                           const FontFace& face) {
  if (!(tolerance > 0)) return {};
  const double scale = height / (face.ascent - face.descent);
  if (!(scale > 0)) return {};
  // With ascent 800, descent -200, lineGap 100 and height 10, scale is 0.01 and each further line
  // sits 11 lower.
  const double pitch = double(face.ascent) - face.descent + face.lineGap;
  std::vector<TextPolygon> result;
  for (const GlyphPlacement& placement : LayOutText(text, face).glyphs) {
    const auto place = [&](Contour& contour) {
      for (auto& p : contour) p = {(p.x + placement.x) * scale, (p.y - placement.line * pitch) * scale};
    };
    // Dividing by scale turns the tolerance into font units.
    for (TextPolygon& polygon : UniteContours(FlattenGlyph(face, placement.glyph, tolerance / scale))) {
      place(polygon.outer);
      for (Contour& hole : polygon.holes) place(hole);
      result.push_back(std::move(polygon));
    }
  }
  return result;
}

}  // namespace fonts
