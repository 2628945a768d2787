// Screen labels as geometry: their size and their glyphs as filled triangles, in pixels, in the font of an id (the
// default face when it cannot be loaded).
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/fonts/FontFace.h"

namespace fonts {

struct TextSize {
  double width = 0;
  double height = 0;
};

// `size` is the span from descent to ascent in pixels. Width: the widest line; height: `size` plus one line pitch
// per further line.
TextSize MeasureText(std::string_view text, double size, std::string_view fontId);

// Three points per triangle, x from the pen start and y down from the first line's ascent line, in pixels.
std::vector<cgmath::Point2<float>> BuildTextTriangles(std::string_view text, float size, std::string_view fontId);

// The filled triangles of glyphs, in font units with y up, each built once per face and glyph and kept until the
// process ends.
class GlyphTriangleCache {
 public:
  // The process's cache, which BuildTextTriangles fills.
  static GlyphTriangleCache& Process();

  // The glyph's triangles, three points each; the reference stays valid and unchanged for the cache's life.
  const std::vector<cgmath::Point2<float>>& Triangles(const FontFace& face, int glyph);
  size_t GlyphCount();

 private:
  std::mutex mutex_;
  std::map<std::pair<const FontFace*, int>, std::vector<cgmath::Point2<float>>> glyphs_;
};

}  // namespace fonts
