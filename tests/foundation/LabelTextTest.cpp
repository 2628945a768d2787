// Label text: its measured size and its glyph triangles, placed from the cached glyphs of the built-in faces.
#include <gtest/gtest.h>

#include <cmath>

#include "fonts/detail/SignedArea.h"
#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/LabelText.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

using Pixel = cgmath::Point2<float>;

double TriangleArea(std::span<const Pixel> triangles) {
  double area = 0;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Pixel a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    area += std::abs(double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x)) / 2;
  }
  return area;
}

TEST(LabelTextTest, MeasuresLinesAndWidths) {
  for (const char* id : {"", "source-serif-4", "source-code-pro"}) {
    SCOPED_TRACE(id);
    const TextSize one = MeasureText("ab", 20, id);
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.height, 20);
    // Every built-in face has no line gap, so a line pitch is the size.
    EXPECT_DOUBLE_EQ(MeasureText("ab\na", 20, id).height, 40);
    EXPECT_DOUBLE_EQ(MeasureText("ab\na", 20, id).width, one.width);
    EXPECT_DOUBLE_EQ(MeasureText("a\nab", 20, id).width, one.width);
    EXPECT_GT(MeasureText("ab  ", 20, id).width, one.width) << "trailing spaces count";
    EXPECT_DOUBLE_EQ(MeasureText("ab", 40, id).width, 2 * one.width);
    EXPECT_EQ(MeasureText("", 20, id).width, 0);
    EXPECT_EQ(MeasureText("", 20, id).height, 20);
  }
  // Source Code Pro is monospaced: 600 units a character in a span of 984 + 273.
  EXPECT_DOUBLE_EQ(MeasureText("abc", 1257, "source-code-pro").width, 1800);
}

// Glyph triangles in font units are scaled by size over the face's span, placed at their pen position and flipped to
// grow downward from the first line's ascent line.
TEST(LabelTextTest, TrianglesArePlacedCachedGlyphs) {
  const FontFace& face = *DefaultFontFace();
  const int o = stbtt_FindGlyphIndex(&face.info, 'o');
  const std::vector<Pixel>& glyph = GlyphTriangleCache::Process().Triangles(face, o);
  ASSERT_FALSE(glyph.empty());
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face.info, o, &advance, &bearing);

  const float size = 26.52f;  // 0.02 pixels a unit
  const float scale = float(size / 1326.0);
  const std::vector<Pixel> text = BuildTextTriangles("o\noo", size, "");
  ASSERT_EQ(text.size(), 3 * glyph.size());
  const struct {
    float pen;
    int line;
  } copies[] = {{0, 0}, {0, 1}, {float(advance), 1}};
  for (size_t copy = 0; copy < 3; ++copy) {
    for (size_t i = 0; i < glyph.size(); ++i) {
      const Pixel expected{(glyph[i].x + copies[copy].pen) * scale,
                           (float(copies[copy].line) * 1326.0f + 1000.0f - glyph[i].y) * scale};
      ASSERT_EQ(text[copy * glyph.size() + i], expected) << copy << " " << i;
    }
  }
}

// The counter of an "o" stays open: the triangles cover the ring's area and nothing more.
TEST(LabelTextTest, TrianglesCoverTheGlyphsWithoutTheirHoles) {
  const FontFace& face = *DefaultFontFace();
  for (const char letter : {'o', 'B', '8', 'x', 'i'}) {
    const int glyph = stbtt_FindGlyphIndex(&face.info, letter);
    double area = 0;
    for (const TextPolygon& polygon : UniteContours(FlattenGlyph(face, glyph, 4))) {
      area += detail::SignedArea(polygon.outer);
      for (const Contour& hole : polygon.holes) area += detail::SignedArea(hole);
    }
    const std::vector<Pixel>& triangles = GlyphTriangleCache::Process().Triangles(face, glyph);
    EXPECT_EQ(triangles.size() % 3, 0u);
    EXPECT_NEAR(TriangleArea(triangles), area, area * 1e-5) << letter;
  }
  EXPECT_TRUE(BuildTextTriangles(" \n ", 20, "").empty());
  EXPECT_TRUE(BuildTextTriangles("", 20, "").empty());
}

TEST(LabelTextTest, EachGlyphIsTriangulatedOnce) {
  auto face = std::make_unique<FontFace>();
  face->bytes = BuildTinyFace({.glyphs = {{{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, 200}}});
  ASSERT_NE(stbtt_InitFont(&face->info, face->bytes.data(), 0), 0);
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  GlyphTriangleCache cache;
  const std::vector<Pixel>& square = cache.Triangles(*face, 0);
  EXPECT_EQ(square.size(), 6u);
  EXPECT_DOUBLE_EQ(TriangleArea(square), 10'000);
  EXPECT_EQ(&cache.Triangles(*face, 0), &square);
  EXPECT_EQ(cache.GlyphCount(), 1u);

  GlyphTriangleCache& process = GlyphTriangleCache::Process();
  const std::vector<Pixel> first = BuildTextTriangles("Quartz", 14, "source-serif-4");
  const size_t glyphs = process.GlyphCount();
  EXPECT_EQ(BuildTextTriangles("Quartz", 14, "source-serif-4"), first);
  EXPECT_FALSE(BuildTextTriangles("tzar", 30, "source-serif-4").empty());
  EXPECT_EQ(process.GlyphCount(), glyphs) << "no glyph of a label drawn before is built again";
}

}  // namespace
}  // namespace fonts::test
