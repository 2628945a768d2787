// Label text: measured from the layout, drawn from glyph triangles cached once per face and glyph.
#include "foundation/fonts/LabelText.h"

#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/TextOutlines.h"
#include "foundation/geometry/Triangulate.h"

namespace fonts {
namespace {

// Measures label text and builds its triangles from the same layout, so both agree on widths and
// lines. An id whose face cannot be loaded falls back to the default face in both. Layout and
// cached triangles are in font units, and the requested size is applied only at the end, so labels
// of different sizes share the cached glyphs.
const FontFace& LabelFace(std::string_view fontId) {
  const FontFace* face = LoadFontFace(fontId);
  return face != nullptr ? *face : *DefaultFontFace();
}

// The descent is normally negative, so subtracting it adds: 1000 and -250 give 1250. InitFace
// refuses a face whose ascent is not above its descent, which keeps this divisor positive.
double Span(const FontFace& face) {
  return double(face.ascent) - face.descent;
}

double Pitch(const FontFace& face) {
  return Span(face) + face.lineGap;
}

std::vector<cgmath::Point2<float>> TriangulateGlyph(const FontFace& face, int glyph) {
  // Four units of the default face's span, and the same share of any other face's.
  const double tolerance = 4 * Span(face) / Span(*DefaultFontFace());
  std::vector<cgmath::Point2<float>> triangles;
  for (const TextPolygon& polygon : UniteContours(FlattenGlyph(face, glyph, tolerance))) {
    std::vector<geometry::Ring> rings{polygon.outer};
    rings.insert(rings.end(), polygon.holes.begin(), polygon.holes.end());
    std::vector<cgmath::Point2<double>> points;
    // The triangle indices count through all rings in the order of `rings`, so the points are
    // joined in that order: after an outer ring of 4 points, index 4 is the first point of the
    // first hole.
    for (const geometry::Ring& ring : rings) points.insert(points.end(), ring.begin(), ring.end());
    for (const uint32_t index : geometry::TriangulatePolygon(rings)) {
      triangles.push_back({float(points[index].x), float(points[index].y)});
    }
  }
  return triangles;
}

}  // namespace

TextSize MeasureText(std::string_view text, double size, std::string_view fontId) {
  const FontFace& face = LabelFace(fontId);
  const TextLayout layout = LayOutText(text, face);
  const double scale = size / Span(face);
  // The last line adds only its span, without a line gap. With a span of 1250, a gap of 250, size
  // 20 and 3 lines, the height is 1500 * 2 * 0.016 + 20 = 68.
  return {layout.width * scale, Pitch(face) * (layout.lineCount - 1) * scale + size};
}

std::vector<cgmath::Point2<float>> BuildTextTriangles(std::string_view text, float size, std::string_view fontId) {
  const FontFace& face = LabelFace(fontId);
  const TextLayout layout = LayOutText(text, face);
  GlyphTriangleCache& cache = GlyphTriangleCache::Process();
  // The cached glyphs first, so the result is sized once and then filled in one pass.
  std::vector<const std::vector<cgmath::Point2<float>>*> glyphs;
  glyphs.reserve(layout.glyphs.size());
  size_t total = 0;
  for (const GlyphPlacement& placement : layout.glyphs) {
    // These pointers are used after the cache's lock is released and while more glyphs are added,
    // so cached entries must neither move nor be erased.
    glyphs.push_back(&cache.Triangles(face, placement.glyph));
    total += glyphs.back()->size();
  }
  const float scale = float(size / Span(face));
  const float pitch = float(Pitch(face)), ascent = float(face.ascent);
  std::vector<cgmath::Point2<float>> result(total);
  cgmath::Point2<float>* out = result.data();
  for (size_t index = 0; index < glyphs.size(); ++index) {
    const GlyphPlacement& placement = layout.glyphs[index];
    const float pen = float(placement.x), top = float(placement.line) * pitch + ascent;
    for (const cgmath::Point2<float>& p : *glyphs[index]) *out++ = {(p.x + pen) * scale, (top - p.y) * scale};
  }
  return result;
}

GlyphTriangleCache& GlyphTriangleCache::Process() {
  static GlyphTriangleCache cache;
  return cache;
}

const std::vector<cgmath::Point2<float>>& GlyphTriangleCache::Triangles(const FontFace& face, int glyph) {
  // Held during triangulation as well, so two threads never build the same glyph twice.
  const std::lock_guard lock(mutex_);
  const auto [entry, added] = glyphs_.try_emplace({&face, glyph});
  // `added` decides, not an empty list, so a glyph without an outline, such as a space, is worked
  // out only once.
  if (added) entry->second = TriangulateGlyph(face, glyph);
  return entry->second;
}

size_t GlyphTriangleCache::GlyphCount() {
  const std::lock_guard lock(mutex_);
  return glyphs_.size();
}

}  // namespace fonts
