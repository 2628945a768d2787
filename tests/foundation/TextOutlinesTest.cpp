// Laying text out, flattening glyphs, uniting their contours and placing the polygons, on tiny fonts whose glyphs,
// advances and kerning the tests choose, and on the installed DejaVu Sans (quadratic) and Inter (cubic) faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

// The filled area: outer loops counter-clockwise, holes clockwise.
double FilledArea(const std::vector<TextPolygon>& polygons) {
  double area = 0;
  for (const TextPolygon& polygon : polygons) {
    area += detail::SignedArea(polygon.outer);
    for (const Contour& hole : polygon.holes) area += detail::SignedArea(hole);
  }
  return area;
}

// The first place where two loops of the polygons meet or a loop meets itself beyond its own corners, exactly on the
// grid of 1/1024 unit, or "" when every loop keeps clear of every other.
std::string WhereLoopsMeet(const std::vector<TextPolygon>& polygons) {
  using GridPoint = std::array<long long, 2>;
  std::vector<std::vector<GridPoint>> loops;
  const auto add = [&](const Contour& contour) {
    auto& loop = loops.emplace_back();
    for (const auto& p : contour) loop.push_back({std::llround(p.x * 1024), std::llround(p.y * 1024)});
  };
  for (const TextPolygon& polygon : polygons) {
    add(polygon.outer);
    for (const Contour& hole : polygon.holes) add(hole);
  }
  const auto cross = [](const GridPoint& a, const GridPoint& b, const GridPoint& p) {
    const long long value = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    return (value > 0) - (value < 0);
  };
  const auto on = [&](const GridPoint& p, const GridPoint& a, const GridPoint& b) {
    return cross(a, b, p) == 0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) <= p[1] && p[1] <= std::max(a[1], b[1]);
  };
  for (size_t i = 0; i < loops.size(); ++i) {
    for (size_t j = i; j < loops.size(); ++j) {
      const auto& a = loops[i];
      const auto& b = loops[j];
      for (size_t k = 0; k < a.size(); ++k) {
        for (size_t m = 0; m < b.size(); ++m) {
          const size_t k1 = (k + 1) % a.size(), m1 = (m + 1) % b.size();
          if (i == j && (m == k || m == k1 || m1 == k)) continue;
          const GridPoint &p = a[k], &q = a[k1], &r = b[m], &t = b[m1];
          const bool crossing = cross(p, q, r) * cross(p, q, t) < 0 && cross(r, t, p) * cross(r, t, q) < 0;
          if (crossing || on(p, r, t) || on(q, r, t) || on(r, p, q) || on(t, p, q))
            return "loops " + std::to_string(i) + " and " + std::to_string(j) + " at (" + std::to_string(p[0]) + ", " +
                   std::to_string(p[1]) + ")";
        }
      }
    }
  }
  return "";
}

// Loops that meet at a point pinch the filled area there, which no solid can be grown from; the union pulls them
// apart by filling a sixteenth of a unit around the point, so the area barely moves.
TEST(UniteContoursTest, LoopsMeetingAtAPointArePulledApart) {
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    double area;
    size_t polygons;
    size_t holes;
  };
  const std::vector<Case> cases{
      {"two holes touching at a corner",
       {Box(0, 0, 10, 10, true), Box(2, 2, 5, 5, false), Box(5, 5, 8, 8, false)},
       82,
       1,
       2},
      {"a hole touching its outer loop at a corner", {Box(0, 0, 10, 10, true), {{0, 0}, {2, 5}, {5, 2}}}, 89.5, 1, 1},
      {"a hole's corner on its outer loop's side", {Box(0, 0, 10, 10, true), {{0, 5}, {5, 8}, {5, 2}}}, 85, 1, 1},
      {"squares touching at a corner", {Box(0, 0, 1, 1, true), Box(1, 1, 2, 2, true)}, 2, 1, 0},
      {"an island's corner on its hole's side",
       {Box(0, 0, 10, 10, true), Box(2, 2, 8, 8, false), {{2, 5}, {4, 4}, {4, 6}}},
       66,
       1,
       1},
      {"squares apart keep their shape", {Box(0, 0, 1, 1, true), Box(2, 2, 3, 3, true)}, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextPolygon> polygons = UniteContours(c.contours);
    EXPECT_EQ(WhereLoopsMeet(polygons), "");
    EXPECT_NEAR(FilledArea(polygons), c.area, 0.05);
    ASSERT_EQ(polygons.size(), c.polygons);
    size_t holes = 0;
    for (const TextPolygon& polygon : polygons) holes += polygon.holes.size();
    EXPECT_EQ(holes, c.holes);
  }
}

// A glyph found by fuzzing: the clipper gives the counter cut where its two contours overlap to a sliver outside it
// instead of to the letter around it, which gets it back beside its own counter. Its loops meet at six points: the
// two counters twice, the larger counter and the outer loop twice, the outer loop itself once and the sliver the
// larger counter once; pulled apart there, the sliver joins the letter and the outer loop's pinch becomes a counter.
TEST(UniteContoursTest, ACounterGivenToASliverGoesToTheLetterAroundIt) {
  const auto face = OpenFontFile(std::string(QUARVEL_FONT_REGRESSIONS) + "/hole-given-to-a-sliver-outer-loop");
  ASSERT_NE(face, nullptr);
  const std::vector<Contour> contours = FlattenGlyph(*face, 4, 1);
  const std::vector<TextPolygon> polygons = UniteContours(contours);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_NEAR(detail::SignedArea(polygons[0].outer), 2365066, 1);
  ASSERT_EQ(polygons[0].holes.size(), 3u);
  EXPECT_NEAR(detail::SignedArea(polygons[0].holes[0]), -280729, 1);
  EXPECT_NEAR(detail::SignedArea(polygons[0].holes[1]), -14494.3, 0.1);
  EXPECT_NEAR(detail::SignedArea(polygons[0].holes[2]), -20333, 1);
  EXPECT_NEAR(FilledArea(polygons), 35.41 + 2344733.26 - 280764.14 - 14494.33, 0.1) << "the area of the union";
  EXPECT_EQ(WhereLoopsMeet(polygons), "");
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
