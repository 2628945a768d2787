// Font files installed on the computer are outside input: a face that passes the checks must be safe for every
// read stb_truetype makes while laying out and outlining a few characters, name tables must read safely, and the
// outlines of those characters and of the face's first glyphs must flatten and unite into well-formed polygons,
// each hole inside its outer loop.
#include <algorithm>
#include <array>
#include <cmath>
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

// A glyph's polygons are united on a grid of 1/1024 font unit, so their points compare exactly as grid integers;
// the library's outline points are 16-bit, so the products below fit.
using GridPoint = std::array<int64_t, 2>;

GridPoint OnGrid(const cgmath::Point2<double>& p) {
  return {std::llround(p.x * 1024), std::llround(p.y * 1024)};
}

// Whether the point lies inside the contour or on it, by crossings of a ray towards +x.
bool InsideOrOn(const GridPoint& p, const fonts::Contour& contour) {
  bool inside = false;
  for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
    const GridPoint a = OnGrid(contour[j]);
    const GridPoint b = OnGrid(contour[i]);
    const int64_t cross = (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]);
    if (cross == 0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) && std::min(a[1], b[1]) <= p[1] &&
        p[1] <= std::max(a[1], b[1]))
      return true;
    if ((a[1] > p[1]) != (b[1] > p[1]) && (b[1] > a[1] ? cross > 0 : cross < 0)) inside = !inside;
  }
  return inside;
}

// Every hole lies inside its polygon's outer loop.
void CheckGlyphPolygons(const std::vector<fonts::TextPolygon>& polygons) {
  CheckPolygons(polygons);
  for (const fonts::TextPolygon& polygon : polygons) {
    for (const fonts::Contour& hole : polygon.holes) {
      for (const cgmath::Point2<double>& p : hole)
        if (!InsideOrOn(OnGrid(p), polygon.outer)) __builtin_trap();
    }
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
    // The first glyphs by index too, as a font's own glyphs need no character to reach them.
    for (uint32_t glyph = 0; glyph < std::min(glyph_count, 16u); ++glyph)
      CheckGlyphPolygons(fonts::UniteContours(fonts::FlattenGlyph(*face, static_cast<int>(glyph), 1)));
  }
  return 0;
}
