// Laying text out, flattening glyphs, uniting their contours and placing the polygons, on tiny fonts whose glyphs,
// advances and kerning the tests choose, and on the installed DejaVu Sans (quadratic) and Inter (cubic) faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "fonts/detail/SignedArea.h"
#include "foundation/files/WholeFile.h"
#include "foundation/fonts/FontReader.h"
#include "foundation/fonts/TextOutlines.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

std::unique_ptr<FontFace> OpenTinyFace(const FaceSpec& spec) {
  auto face = std::make_unique<FontFace>();
  face->bytes = BuildTinyFace(spec);
  const auto info = ValidateFace(face->bytes, 0);
  EXPECT_TRUE(info.has_value());
  EXPECT_EQ(info && info->hasKerning, !spec.kerning.empty());
  EXPECT_NE(stbtt_InitFont(&face->info, face->bytes.data(), 0), 0);
  face->info.gpos = 0;
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  return face;
}

std::unique_ptr<const FontFace> OpenFontFile(const std::string& path) {
  const std::string bytes = ReadFileToString(path);
  auto face = OpenInstalledFace({bytes.begin(), bytes.end()}, 0);
  EXPECT_NE(face, nullptr) << path;
  return face;
}

Outline Square(int x0, int y0, int x1, int y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// Glyph 0 is a 500-wide box, "A" and "B" are squares 600 and 700 wide, the space has no outline; the pair "AB" is
// kerned so that B overlaps A, and a pair after glyph 0 that must never apply.
FaceSpec LetterFace() {
  return {.glyphs = {{Square(0, 0, 400, 700), 500},
                     {Square(0, 0, 100, 100), 600, 'A'},
                     {Square(0, 0, 100, 100), 700, 'B'},
                     {{}, 250, ' '}},
          .kerning = {{0, 2, -999}, {1, 2, -560}}};
}

TEST(TextLayoutTest, PlacesGlyphsOnPensAndLines) {
  const auto face = OpenTinyFace(LetterFace());
  struct Case {
    std::string text;
    std::vector<GlyphPlacement> glyphs;
    double width;
    int lineCount;
  };
  const std::vector<Case> cases{
      {"", {}, 0, 1},
      {"AB", {{1, 0, 0}, {2, 40, 0}}, 740, 1},
      {"A\rB", {{1, 0, 0}, {2, 40, 0}}, 740, 1},  // a carriage return neither takes room nor breaks kerning
      {"A\nB", {{1, 0, 0}, {2, 0, 1}}, 700, 2},
      {"AB\nA", {{1, 0, 0}, {2, 40, 0}, {1, 0, 1}}, 740, 2},
      {"A  ", {{1, 0, 0}, {3, 600, 0}, {3, 850, 0}}, 1100, 1},
      {"\n\n", {}, 0, 3},
      // An unmapped character shows glyph 0 with its advance, and glyph 0 is never kerned with what follows.
      {"zB", {{0, 0, 0}, {2, 500, 0}}, 1200, 1},
      {"\xC3\x28", {{0, 0, 0}, {0, 500, 0}}, 1000, 1},
      {"\xE0\x80\x80"
       "A",
       {{0, 0, 0}, {0, 500, 0}, {0, 1000, 0}, {1, 1500, 0}},
       2100,
       1},
      {"\xED\xA0\x80", {{0, 0, 0}, {0, 500, 0}, {0, 1000, 0}}, 1500, 1},
      {"\xF4\x90\x80\x80", {{0, 0, 0}, {0, 500, 0}, {0, 1000, 0}, {0, 1500, 0}}, 2000, 1},
      {"\xFF"
       "A",
       {{0, 0, 0}, {1, 500, 0}},
       1100,
       1},
      {"\xC3\xA9", {{0, 0, 0}}, 500, 1},  // a good sequence is one character even when the face lacks it
  };
  for (const Case& c : cases) {
    const TextLayout layout = LayOutText(c.text, *face);
    EXPECT_EQ(layout.glyphs, c.glyphs) << c.text;
    EXPECT_EQ(layout.width, c.width) << c.text;
    EXPECT_EQ(layout.lineCount, c.lineCount) << c.text;
  }
}

TEST(FlattenGlyphTest, CutsCurvesAndDropsDegenerateContours) {
  struct Case {
    const char* name;
    Outline outline;
    double tolerance;
    std::vector<size_t> sizes;  // points of each contour kept
  };
  const std::vector<Case> cases{
      {"control at the midpoint is one segment", {{{0, 0}, {50, 0, false}, {100, 0}, {100, 100}}}, 0.01, {3}},
      // |q - 2c + p| = 200 at 3.315 units: 4 segments, and the closing point that repeats the start goes.
      {"curve of bend 200", {{{0, 0}, {100, 100, false}, {200, 0}}}, 3.315, {5}},
      {"curve of bend 200 finer", {{{0, 0}, {100, 100, false}, {200, 0}}}, 0.5, {1 + 10}},
      {"a sharp curve at a tiny tolerance is capped", {{{0, 0}, {16000, 32000, false}, {32000, 0}}}, 1e-9, {4097}},
      {"zero tolerance is capped too", {{{0, 0}, {100, 100, false}, {200, 0}}}, 0, {4097}},
      {"two points", {{{0, 0}, {100, 100}}}, 1, {}},
      {"folded onto itself", {{{0, 0}, {100, 0}, {50, 0}}}, 1, {}},
      // The curve's points lie on the line y = x / 3; rounding leaves the contour a trace of area.
      {"a curve along a straight line", {{{0, 0}, {240, 80, false}, {300, 100}}}, 0.5, {}},
      {"a sliver one unit wide", {{{0, 0}, {2000, 0}, {2000, 1}}}, 1, {3}},
      {"order of the kept contours",
       {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}},
       1,
       {3, 4}},
  };
  for (const Case& c : cases) {
    const auto face = OpenTinyFace({.glyphs = {{c.outline, 100}}});
    const std::vector<Contour> contours = FlattenGlyph(*face, 0, c.tolerance);
    std::vector<size_t> sizes;
    for (const Contour& contour : contours) sizes.push_back(contour.size());
    EXPECT_EQ(sizes, c.sizes) << c.name;
  }
}

TEST(FlattenGlyphTest, CurvePointsLieOnTheCurve) {
  const auto face = OpenTinyFace({.glyphs = {{{{{0, 0}, {100, 100, false}, {200, 0}}}, 100}}});
  const std::vector<Contour> contours = FlattenGlyph(*face, 0, 3.315);
  ASSERT_EQ(contours.size(), 1u);
  const Contour expected{{0, 0}, {50, 37.5}, {100, 50}, {150, 37.5}, {200, 0}};
  EXPECT_EQ(contours[0], expected);
}

struct PolygonShape {
  double outerArea;
  std::vector<double> holeAreas;  // signed: negative for clockwise holes
  friend bool operator==(const PolygonShape&, const PolygonShape&) = default;
};

std::vector<PolygonShape> Shapes(const std::vector<TextPolygon>& polygons) {
  std::vector<PolygonShape> shapes;
  for (const TextPolygon& polygon : polygons) {
    PolygonShape& shape = shapes.emplace_back(PolygonShape{detail::SignedArea(polygon.outer), {}});
    for (const Contour& hole : polygon.holes) shape.holeAreas.push_back(detail::SignedArea(hole));
  }
  return shapes;
}

Contour Box(double x0, double y0, double x1, double y1, bool counterClockwise) {
  Contour box{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (!counterClockwise) std::ranges::reverse(box);
  return box;
}

TEST(UniteContoursTest, NonZeroUnionIntoPolygonsWithHoles) {
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    std::vector<PolygonShape> shapes;
    bool anyOrder = false;  // polygons side by side come in the clipper's order
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"clockwise square comes out counter-clockwise", {Box(0, 0, 10, 10, false)}, {{100, {}}}},
      {"ring, counter-clockwise outside", {Box(0, 0, 10, 10, true), Box(2, 2, 8, 8, false)}, {{100, {-36}}}},
      {"ring, clockwise outside", {Box(0, 0, 10, 10, false), Box(2, 2, 8, 8, true)}, {{100, {-36}}}},
      {"same winding inside fills", {Box(0, 0, 10, 10, true), Box(2, 2, 8, 8, true)}, {{100, {}}}},
      {"island comes before its ring",
       {Box(0, 0, 10, 10, true), Box(2, 2, 8, 8, false), Box(4, 4, 6, 6, true)},
       {{4, {}}, {100, {-36}}}},
      {"overlapping strokes are one", {Box(0, 0, 10, 10, true), Box(5, 5, 15, 15, true)}, {{175, {}}}},
      {"apart stay apart", {Box(0, 0, 1, 1, true), Box(5, 5, 7, 7, true)}, {{4, {}}, {1, {}}}, true},
      {"grid of 1/1024 unit", {Box(0, 0, 1.0 / 1024 * 0.4, 1, true), Box(0, 0, 0.5, 0.5, true)}, {{0.25, {}}}},
      {"points out of range are left out",
       {Box(0, 0, inf, 1, true), Box(0, 0, 1e300, 1, true), Box(0, 0, 2, 2, true)},
       {{4, {}}}},
  };
  for (const Case& c : cases) {
    std::vector<PolygonShape> shapes = Shapes(UniteContours(c.contours));
    if (c.anyOrder) std::ranges::sort(shapes, std::greater{}, &PolygonShape::outerArea);
    EXPECT_EQ(shapes, c.shapes) << c.name;
  }
}

TEST(UniteContoursTest, InstalledLetterOHasOneHoleWhateverTheWinding) {
  // DejaVu Sans draws quadratic outlines clockwise; Inter's cubic ones run the other way.
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"}) {
    const auto face = OpenFontFile(path);
    ASSERT_NE(face, nullptr);
    const int glyph = stbtt_FindGlyphIndex(&face->info, 'O');
    const std::vector<TextPolygon> polygons = UniteContours(FlattenGlyph(*face, glyph, 1));
    ASSERT_EQ(polygons.size(), 1u) << path;
    EXPECT_GT(detail::SignedArea(polygons[0].outer), 0) << path;
    ASSERT_EQ(polygons[0].holes.size(), 1u) << path;
    EXPECT_LT(detail::SignedArea(polygons[0].holes[0]), 0) << path;
    // Flattening keeps within the tolerance: the ring's area moves little between a coarse and a fine cut.
    const std::vector<TextPolygon> fine = UniteContours(FlattenGlyph(*face, glyph, 0.01));
    ASSERT_EQ(fine.size(), 1u) << path;
    const double area = detail::SignedArea(polygons[0].outer) + detail::SignedArea(polygons[0].holes[0]);
    const double fineArea = detail::SignedArea(fine[0].outer) + detail::SignedArea(fine[0].holes[0]);
    EXPECT_NEAR(area, fineArea, fineArea * 0.01) << path;
  }
}

// A glyph found by fuzzing: the clipper gives the counter cut where its two contours overlap to a sliver outside it
// instead of to the letter around it, which gets it back beside its own counter.
TEST(UniteContoursTest, ACounterGivenToASliverGoesToTheLetterAroundIt) {
  const auto face = OpenFontFile(std::string(QUARVEL_FONT_REGRESSIONS) + "/hole-given-to-a-sliver-outer-loop");
  ASSERT_NE(face, nullptr);
  const std::vector<TextPolygon> polygons = UniteContours(FlattenGlyph(*face, 4, 1));
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].outer.size(), 3u);
  EXPECT_NEAR(detail::SignedArea(polygons[0].outer), 35.41, 0.01);
  EXPECT_TRUE(polygons[0].holes.empty());
  EXPECT_NEAR(detail::SignedArea(polygons[1].outer), 2344733, 1);
  ASSERT_EQ(polygons[1].holes.size(), 2u);
  EXPECT_NEAR(detail::SignedArea(polygons[1].holes[0]), -280764, 1);
  EXPECT_NEAR(detail::SignedArea(polygons[1].holes[1]), -14494.3, 0.1);
}

TEST(TextPolygonsTest, ScalesPlacesAndKeepsGlyphsApart) {
  FaceSpec spec = LetterFace();
  spec.lineGap = 100;
  const auto face = OpenTinyFace(spec);
  const std::vector<TextPolygon> polygons = BuildTextPolygons("AB\nA ", 1, 0.001, *face);
  // B overlaps A through kerning yet stays a polygon of its own; the space yields nothing.
  ASSERT_EQ(polygons.size(), 3u);
  const auto bounds = [](const TextPolygon& polygon) {
    std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : polygon.outer)
      box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
    return box;
  };
  const auto near = [](std::array<double, 4> a, std::array<double, 4> b) {
    for (int i = 0; i < 4; ++i)
      if (std::abs(a[i] - b[i]) > 1e-12) return false;
    return true;
  };
  EXPECT_TRUE(near(bounds(polygons[0]), {0, 0, 0.1, 0.1}));
  EXPECT_TRUE(near(bounds(polygons[1]), {0.04, 0, 0.14, 0.1}));
  EXPECT_TRUE(near(bounds(polygons[2]), {0, -1.1, 0.1, -1.0}));  // one pitch of 1100 units lower

  for (const auto& [height, tolerance] : {std::pair{1.0, 0.0}, {1.0, -1.0}, {0.0, 0.1}, {-1.0, 0.1}})
    EXPECT_TRUE(BuildTextPolygons("A", height, tolerance, *face).empty()) << height << " " << tolerance;
}

TEST(TextPolygonsTest, ToleranceIsTheSameShareOfTheFaceAtAnyHeight) {
  // At 0.0025 of the height a face of 1000 over -326 flattens at 3.315 units: a bend of 200 takes 4 segments.
  const auto face =
      OpenTinyFace({.glyphs = {{{{{0, 0}, {100, 100, false}, {200, 0}}}, 300, 'C'}}, .ascent = 1000, .descent = -326});
  for (const double height : {0.1, 2.0, 500.0}) {
    const std::vector<TextPolygon> polygons = BuildTextPolygons("C", height, 0.0025 * height, *face);
    ASSERT_EQ(polygons.size(), 1u) << height;
    EXPECT_EQ(polygons[0].outer.size(), 5u) << height;
  }
}

}  // namespace
}  // namespace fonts::test
