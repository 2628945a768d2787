// Text as geometry: laying a string out in a face, flattening glyph outlines into contours, uniting a glyph's
// contours into polygons with holes, and the scaled polygons of a whole text.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/fonts/FontFace.h"

namespace fonts {

// A closed polyline of at least 3 points; the last point joins the first, which is not repeated.
using Contour = std::vector<cgmath::Point2<double>>;

struct GlyphPlacement {
  int glyph = 0;  // 0 is the face's missing-glyph shape
  double x = 0;   // pen position of the glyph's origin on its line, in font units, kerning included
  int line = 0;
  friend bool operator==(const GlyphPlacement&, const GlyphPlacement&) = default;
};

struct TextLayout {
  std::vector<GlyphPlacement> glyphs;
  double width = 0;   // the farthest pen position reached on any line, in font units
  int lineCount = 1;  // 1 plus the line feeds
};

// y up: `outer` is counter-clockwise, each hole clockwise and inside it. A filled region inside a hole is a polygon
// of its own.
struct TextPolygon {
  Contour outer;
  std::vector<Contour> holes;
};

// Glyphs, pen positions and lines of UTF-8 text (bad sequences read as U+FFFD); carriage returns are skipped.
TextLayout LayOutText(std::string_view text, const FontFace& face);

// The glyph's outline as contours in font units, curves cut so the polyline stays within `tolerance` of them;
// contours that enclose no area are left out.
std::vector<Contour> FlattenGlyph(const FontFace& face, int glyph, double tolerance);

// The union of one glyph's contours under the non-zero rule, on a grid of 1/1024 font unit. Where two of its loops
// would meet at a point, the area around it is filled by a sixteenth of a font unit or a little more, so they keep
// apart; loops that run into each other at a hair-thin angle, seen only in damaged outlines, can still meet after
// the few rounds this takes. Polygons found inside the holes of another come before it.
std::vector<TextPolygon> UniteContours(const std::vector<Contour>& contours);

// The polygons of `text` with the span from descent to ascent `height` output units high; `tolerance` is in output
// units. The first baseline is y = 0 and later lines lie one line pitch lower each. Glyphs are united one at a time.
std::vector<TextPolygon> BuildTextPolygons(std::string_view text, double height, double tolerance,
                                           const FontFace& face);

}  // namespace fonts
