/*
 * Checks SVG documents from their text to their pixels: what the parser accepts, the size and
 * bounds it finds, and what the rasterizer draws under each option. Most tests wrap a few shapes
 * in a root element with Document, parse them with Parsed and read the bitmap back with At,
 * CountDrawn or CoveredColumns. Shapes mostly lie on whole pixels, so that counts and colours can
 * be stated exactly. The later tests cover entities, whose expansion is bounded, and content such
 * as style sheets, images and filters that must leave no mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/Svg.h"

namespace image {
namespace {

// `size` replaces all the size attributes of the root, so a test can leave out width and height
// and give only a viewBox.
std::string Document(const std::string& body, const std::string& size = R"s(width="20" height="20")s") {
  return R"s(<svg xmlns="http://www.w3.org/2000/svg" )s" + size + ">" + body + "</svg>";
}

// ASSERT_* works only in functions returning void, so a refused document is reported with its text
// and then ends the whole test program, as there is nothing to return.
SvgDocument Parsed(const std::string& text) {
  auto document = ParseSvg(text);
  EXPECT_TRUE(document.has_value()) << text;
  if (!document) std::abort();
  return std::move(*document);
}

struct Pixel {
  int r, g, b, a;
};

Pixel At(const ImageBitmap& bitmap, int x, int y) {
  // Rows follow each other without gaps, four bytes to a pixel: in a bitmap 20 wide, (3, 3) starts
  // at (3 * 20 + 3) * 4 = 252. Nothing checks the range, so x and y must lie inside the bitmap.
  const uint8_t* p = &bitmap.pixels[(static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

int CountDrawn(const ImageBitmap& bitmap) {
  int covered = 0;
  // Starts at the first alpha byte and steps from pixel to pixel. The faintest edge pixel counts,
  // so an exact count needs shapes that end on whole pixels.
  for (size_t i = 3; i < bitmap.pixels.size(); i += 4) covered += bitmap.pixels[i] > 0 ? 1 : 0;
  return covered;
}

// Columns of the given row whose alpha reaches one half: where an anti-aliased edge lands.
std::vector<int> CoveredColumns(const ImageBitmap& bitmap, int y) {
  std::vector<int> columns;
  for (int x = 0; x < bitmap.width; ++x) {
    // 128 is the first alpha value above half of 255, so a column less than half covered by an
    // opaque shape is left out.
    if (At(bitmap, x, y).a >= 128) columns.push_back(x);
  }
  return columns;
}

TEST(SvgParse, RefusesDocumentsWithTheirReason) {
  const std::string kParse = "Could not parse the SVG document";
  const std::string kNothing = "The SVG document has no visible shapes";
  // Text that is not well formed, or has another root element, fails to parse. A sound document
  // fails with the second reason if it would draw nothing, be it for hidden shapes, shapes only in
  // definitions or an area without size. An external entity does not stop the parsing but brings
  // in no shape.
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } kCases[] = {
      {"empty", "", kParse},
      {"not xml", "hello", kParse},
      {"unclosed", R"s(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect)s", kParse},
      {"mismatched tags", R"s(<svg xmlns="http://www.w3.org/2000/svg"><g></svg></g>)s", kParse},
      {"another root", R"s(<html><rect width="4" height="4"/></html>)s", kParse},
      {"external entity", R"s(<!DOCTYPE svg [<!ENTITY e SYSTEM "/etc/passwd">]><svg>&e;</svg>)s", kNothing},
      {"no shapes", Document(""), kNothing},
      {"only text", Document("<text x='2' y='10'>hi</text>"), kNothing},
      {"shape hidden", Document(R"s(<rect width="4" height="4" display="none"/>)s"), kNothing},
      {"shape invisible", Document(R"s(<rect width="4" height="4" style="visibility:hidden"/>)s"), kNothing},
      {"group hidden", Document(R"s(<g style="display: none"><rect width="4" height="4"/></g>)s"), kNothing},
      {"shapes in definitions", Document(R"s(<defs><rect width="4" height="4"/></defs>)s"), kNothing},
      {"zero width", Document(R"s(<rect width="4" height="4"/>)s", R"s(width="0" height="20")s"), kNothing},
      {"negative view box", Document(R"s(<rect width="4" height="4"/>)s", R"s(viewBox="0 0 -4 4")s"), kNothing},
  };
  for (const auto& c : kCases) {
    const auto document = ParseSvg(c.text);
    // Reading error() from a result that holds a document is undefined, so the test must end here
    // if one was accepted.
    ASSERT_FALSE(document.has_value()) << c.name;
    EXPECT_EQ(document.error(), c.error) << c.name;
  }
}

TEST(SvgParse, AcceptsAShapeMadeVisibleInsideAnInvisibleGroup) {
  // Visibility is inherited but a child can set it again. A group with display none, as in the
  // table above, takes its children with it.
  const auto document =
      ParseSvg(Document(R"s(<g visibility="hidden"><rect width="4" height="4" visibility="visible"/></g>)s"));
  EXPECT_TRUE(document.has_value());
}

TEST(SvgParse, SizeComesFromWidthAndHeightOrTheViewBox) {
  // Absolute width and height win over the viewBox. Percentages fall back to the size of the
  // viewBox, 10 x 20 here, and its origin of 2, 2 plays no part. 72pt is one inch and so 96
  // pixels.
  const struct {
    std::string size;
    SvgSize expected;
  } kCases[] = {
      {R"s(width="32" height="16")s", {32.0f, 16.0f}},
      {R"s(width="24px" height="12px" viewBox="0 0 48 24")s", {24.0f, 12.0f}},
      {R"s(viewBox="0 0 24 18")s", {24.0f, 18.0f}},
      {R"s(width="100%" height="100%" viewBox="2 2 10 20")s", {10.0f, 20.0f}},
      {R"s(width="1in" height="72pt")s", {96.0f, 96.0f}},
  };
  for (const auto& c : kCases) {
    const auto size = GetSvgSize(Parsed(Document(R"s(<rect width="4" height="4"/>)s", c.size)));
    EXPECT_NEAR(size.width, c.expected.width, 1e-3) << c.size;
    EXPECT_NEAR(size.height, c.expected.height, 1e-3) << c.size;
  }
}

TEST(SvgBounds, CoverVisibleShapesWithHalfTheirStrokes) {
  // Half the stroke width is added on all four sides, also past the ends of a line: from x 3 to 7
  // it becomes 2.5 to 7.5, though the default butt caps paint nothing there. The view box doubles
  // both, so 2 to 6 becomes 4 to 12 and the stroke adds 1 on each side. The curve peaks at (10 + 2
  // * 2 + 10) / 4 = 6, not at its control point's y of 2.
  const struct {
    const char* name;
    std::string text;
    SvgRect expected;
  } kCases[] = {
      {"filled rectangle", Document(R"s(<rect x="2" y="3" width="5" height="4"/>)s"), {2, 3, 5, 4}},
      {"stroked line",
       Document(R"s(<line x1="3" y1="9.5" x2="7" y2="9.5" stroke="#000" stroke-width="1"/>)s"),
       {2.5, 9, 5, 1}},
      {"two shapes, one hidden",
       Document(R"s(<circle cx="10" cy="10" r="2"/><rect x="0" y="0" width="1" height="1" display="none"/>)s"),
       {8, 8, 4, 4}},
      {"stroke inherited from a group",
       Document(R"s(<g stroke="black" stroke-width="2"><rect x="4" y="4" width="2" height="2"/></g>)s"),
       {3, 3, 4, 4}},
      {"view box scales shapes and strokes",
       Document(R"s(<rect x="2" y="2" width="4" height="4" fill="none" stroke="red" stroke-width="1"/>)s",
                R"s(width="48" height="48" viewBox="0 0 24 24")s"),
       {3, 3, 10, 10}},
      {"curve bounds are tight", Document(R"s(<path d="M 2 10 Q 10 2 18 10 Z"/>)s"), {2, 6, 16, 4}},
  };
  for (const auto& c : kCases) {
    const SvgRect bounds = GetSvgVisibleBounds(Parsed(c.text));
    EXPECT_NEAR(bounds.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(bounds.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(bounds.width, c.expected.width, 1e-3) << c.name;
    EXPECT_NEAR(bounds.height, c.expected.height, 1e-3) << c.name;
  }
}

TEST(SvgRaster, NonPositiveSizesGiveAnEmptyBitmap) {
  const auto document = Parsed(Document(R"s(<rect width="4" height="4"/>)s"));
  for (const auto& [width, height] : {std::pair{0, 4}, {4, 0}, {-3, 4}, {4, -1}}) {
    const ImageBitmap bitmap = RasterizeSvg(document, width, height, {});
    // A size without pixels is answered with a default bitmap, the same for each of these sizes,
    // and not with an error.
    EXPECT_EQ(bitmap, ImageBitmap{}) << width << " x " << height;
  }
}

TEST(SvgRaster, ScalesAndOffsetsWithStraightAlpha) {
  const auto document =
      Parsed(Document(R"s(<rect x="2" y="2" width="4" height="4" fill="#ff8000"/>)s"
                      R"s(<rect x="10" y="2" width="4" height="4" fill="#0000ff" fill-opacity="0.5"/>)s"));
  SvgRasterOptions options;
  // The scale applies first and the offset is in output pixels: x 2 lands at 2 * 2 + 1 = 5 and y 2
  // at 2 * 2 + 3 = 7.
  options.scale = 2.0;
  options.offset_x = 1.0;
  options.offset_y = 3.0;
  const ImageBitmap bitmap = RasterizeSvg(document, 40, 30, options);
  ASSERT_EQ(bitmap.width, 40);
  ASSERT_EQ(bitmap.height, 30);
  ASSERT_EQ(bitmap.pixels.size(), 40u * 30u * 4u);
  // The opaque square spans x 5..13 and y 7..15 in output pixels.
  EXPECT_EQ(CoveredColumns(bitmap, 10).front(), 5);
  // The eighth covered column is the square's last. The blue square starts further right, at 10 *
  // 2 + 1 = 21, and with an alpha of about 128 its columns may or may not be in the list, so the
  // list's end would not do.
  EXPECT_EQ(CoveredColumns(bitmap, 10)[7], 12);
  const Pixel orange = At(bitmap, 8, 10);
  EXPECT_EQ(orange.r, 255);
  EXPECT_NEAR(orange.g, 128, 1);
  EXPECT_EQ(orange.b, 0);
  EXPECT_EQ(orange.a, 255);
  // Half-covered colours come back unpremultiplied.
  const Pixel blue = At(bitmap, 25, 10);
  EXPECT_EQ(blue.r, 0);
  // With premultiplied colours this would be about 128, the same as the alpha.
  EXPECT_EQ(blue.b, 255);
  EXPECT_NEAR(blue.a, 128, 1);
  const Pixel outside = At(bitmap, 2, 2);
  EXPECT_EQ(outside.a + outside.r + outside.g + outside.b, 0);
}

TEST(SvgRaster, ExcludesShapesByClass) {
  // Each row names the class its shape falls in. Opacity from the paint, the shape, the group or
  // the current colour each make it translucent. 0.999 * 255 = 254.7 rounds to 255, so that shape
  // still counts as opaque.
  const struct {
    const char* name;
    const char* shape;
    SvgShapeClass shape_class;
  } kCases[] = {
      {"solid fill", R"s(<rect width="8" height="8"/>)s", SvgShapeClass::kOpaque},
      {"fill opacity", R"s(<rect width="8" height="8" fill-opacity="0.22"/>)s", SvgShapeClass::kTranslucent},
      {"shape opacity", R"s(<rect width="8" height="8" opacity="0.5"/>)s", SvgShapeClass::kTranslucent},
      {"group opacity", R"s(<g opacity="0.9"><rect width="8" height="8"/></g>)s", SvgShapeClass::kTranslucent},
      {"rgba fill", R"s(<rect width="8" height="8" fill="rgba(0, 0, 0, 0.5)"/>)s", SvgShapeClass::kTranslucent},
      {"hex fill with alpha", R"s(<rect width="8" height="8" fill="#00000080"/>)s", SvgShapeClass::kTranslucent},
      {"nearly full alpha rounds up", R"s(<rect width="8" height="8" fill-opacity="0.999"/>)s", SvgShapeClass::kOpaque},
      {"translucent stroke", R"s(<rect width="8" height="8" fill="none" stroke="#000" stroke-opacity="0.4"/>)s",
       SvgShapeClass::kTranslucent},
      {"translucent current colour", R"s(<g color="#0008"><rect width="8" height="8" fill="currentColor"/></g>)s",
       SvgShapeClass::kTranslucent},
      {"style attribute wins over attributes",
       R"s(<rect width="8" height="8" fill-opacity="0.5" style="fill-opacity:1"/>)s", SvgShapeClass::kOpaque},
  };
  for (const auto& c : kCases) {
    // The outer group moves the shape to 4..12, which leaves room for its stroke inside the 20 x
    // 20 bitmap and puts the shape at least one level deep.
    const auto document = Parsed(Document(std::string(R"s(<g transform="translate(4 4)">)s") + c.shape + "</g>"));
    const SvgShapeClass other =
        c.shape_class == SvgShapeClass::kOpaque ? SvgShapeClass::kTranslucent : SvgShapeClass::kOpaque;
    SvgRasterOptions options;
    // Excluding the shape's own class has to leave nothing, and excluding the other class has to
    // leave it drawn. Either check alone would pass if the option dropped everything or did
    // nothing.
    options.excluded_shapes = c.shape_class;
    EXPECT_EQ(CountDrawn(RasterizeSvg(document, 20, 20, options)), 0) << c.name;
    options.excluded_shapes = other;
    EXPECT_GT(CountDrawn(RasterizeSvg(document, 20, 20, options)), 0) << c.name;
  }
}

TEST(SvgRaster, StrokeWidthReplacesTheDocumentsInOutputPixels) {
  // One unit wide at scale 4 is four pixels; the option asks for two, whatever the scale and view box.
  const auto document = Parsed(Document(R"s(<line x1="0" y1="5" x2="10" y2="5" stroke="#000" stroke-width="1"/>)s",
                                        R"s(width="20" height="20" viewBox="0 0 10 10")s"));
  SvgRasterOptions options;
  // With the view box's factor of 2 this gives the total scale of 4, so the line's centre lies at
  // y = 5 * 4 = 20.
  options.scale = 2.0;
  // Column 20 lies in the middle of the line, which spans x 0 to 40, so the rows counted there
  // give the stroke's thickness without its ends.
  const auto rows_covered = [&](const SvgRasterOptions& o) {
    const ImageBitmap bitmap = RasterizeSvg(document, 40, 40, o);
    int rows = 0;
    for (int y = 0; y < 40; ++y) rows += At(bitmap, 20, y).a >= 128 ? 1 : 0;
    return rows;
  };
  EXPECT_EQ(rows_covered(options), 4);
  options.stroke_width = 2.0;
  options.use_stroke_width = true;
  EXPECT_EQ(rows_covered(options), 2);
  // stroke_width still holds 2 here: the number has no effect unless use_stroke_width is set.
  options.use_stroke_width = false;
  EXPECT_EQ(rows_covered(options), 4);
}

TEST(SvgRaster, OutlineGrowsEveryShapeForThatCallOnly) {
  const auto document =
      Parsed(Document(R"s(<rect x="8" y="8" width="4" height="4" fill="#204060"/>)s"
                      R"s(<line x1="2.5" y1="2" x2="2.5" y2="16" stroke="#000" stroke-width="1"/>)s"));
  // Drawn before the outlined call, so that the last check can tell whether that call left a trace
  // in the document.
  const ImageBitmap plain = RasterizeSvg(document, 20, 20, {});
  SvgRasterOptions options;
  options.outline_width = 1.0;
  const ImageBitmap outlined = RasterizeSvg(document, 20, 20, options);
  // The square grows from columns 8..11 to 7..12; the line from one pixel wide to three.
  EXPECT_EQ(CoveredColumns(plain, 10), (std::vector<int>{2, 8, 9, 10, 11}));
  // One pixel is added on each side: the line at 2..3 becomes 1..4 and the square at 8..12 becomes
  // 7..13, the end not included.
  EXPECT_EQ(CoveredColumns(outlined, 10), (std::vector<int>{1, 2, 3, 7, 8, 9, 10, 11, 12}));
  // Round joins: the outline's corner pixel is a quarter disc where a mitre would fill it.
  EXPECT_NEAR(At(outlined, 7, 7).a, 200, 8);
  // Outline colour is the shape's fill.
  const Pixel edge = At(outlined, 7, 10);
  // Pixel (7, 10) lies outside the square itself, so its colour can only come from the outline.
  EXPECT_EQ(edge.r, 0x20);
  EXPECT_EQ(edge.g, 0x40);
  EXPECT_EQ(edge.b, 0x60);
  // The same document drawn again without the option has to match the first drawing byte for byte.
  EXPECT_EQ(RasterizeSvg(document, 20, 20, {}), plain);
}

TEST(SvgRaster, OpaqueForcesFullAlphaAndBlackGradients) {
  // The shapes get their translucency in different ways: a group's opacity times a fill opacity, a
  // gradient stop, and the alpha inside a colour. The option has to lift all of them.
  const auto document = Parsed(Document(
      R"s(<defs><linearGradient id="g"><stop offset="0" stop-color="red" stop-opacity="0.3"/></linearGradient></defs>)s"
      R"s(<g opacity="0.5"><rect x="1" y="1" width="6" height="6" fill="rgb(0, 200, 0)" fill-opacity="0.2"/></g>)s"
      R"s(<rect x="10" y="1" width="6" height="6" fill="url(#g)"/>)s"
      R"s(<rect x="1" y="10" width="6" height="6" fill="hsla(240, 100%, 50%, 0.3)"/>)s"));
  SvgRasterOptions options;
  options.opaque = true;
  const ImageBitmap bitmap = RasterizeSvg(document, 20, 20, options);
  const Pixel green = At(bitmap, 4, 4);
  EXPECT_EQ(green.a, 255);
  // The colour itself is kept; only its alpha is raised.
  EXPECT_EQ(green.g, 200);
  const Pixel gradient = At(bitmap, 13, 4);
  EXPECT_EQ(gradient.a, 255);
  // A gradient has no single colour to make opaque, so it is drawn in black even though its stop
  // is red.
  EXPECT_EQ(gradient.r + gradient.g + gradient.b, 0);
  const Pixel blue = At(bitmap, 4, 13);
  EXPECT_EQ(blue.a, 255);
  EXPECT_EQ(blue.b, 255);
  // Without the option the same shapes stay translucent.
  EXPECT_LT(At(RasterizeSvg(document, 20, 20, {}), 4, 4).a, 40);
}

TEST(SvgRaster, InternalEntitiesStandForTheirText) {
  // Both entities are declared inside the document and used as whole attribute values, for the
  // size as well as the colour. The one in the title is text and draws nothing.
  const auto document =
      Parsed(R"s(<!DOCTYPE svg [<!ENTITY tint "#204060"><!ENTITY side "6">]>)s"
             R"s(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)s"
             R"s(<rect width="&side;" height="&side;" fill="&tint;" fill-opacity="0.5"/><title>&tint;</title></svg>)s");
  const ImageBitmap bitmap = RasterizeSvg(document, 10, 10, {});
  const Pixel inside = At(bitmap, 3, 3);
  EXPECT_EQ(inside.r, 0x20);
  EXPECT_EQ(inside.g, 0x40);
  EXPECT_EQ(inside.b, 0x60);
  EXPECT_NEAR(inside.a, 128, 1);
  // The side of 6 covers columns 0 to 5, so column 7 is clear. A missing or wrongly read size
  // would show here or in the pixel above.
  EXPECT_EQ(At(bitmap, 7, 3).a, 0);
  // The entity's value counts for the class of the shape too.
  SvgRasterOptions options;
  options.excluded_shapes = SvgShapeClass::kTranslucent;
  // The fill opacity of 0.5 makes the shape translucent with its colour read from the entity, so
  // excluding that class leaves an empty picture.
  EXPECT_EQ(CountDrawn(RasterizeSvg(document, 10, 10, options)), 0);
}

std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  for (int n = 0; n < count; ++n) repeated += text;
  return repeated;
}

// An entity of 900 bytes, referenced `count` times in a title beside a shape: libxml2 takes each reference as small.
std::string EntityReferences(int count) {
  // The title draws nothing; the rectangle is there so that the document is not refused for having
  // no visible shape.
  return R"s(<!DOCTYPE svg [<!ENTITY a ")s" + std::string(900, 'x') + R"s(">]>)s" +
         Document(R"s(<rect width="4" height="4"/><title>)s" + Repeated("&a;", count) + "</title>");
}

// 900,000 references of one byte each in an attribute: little text, much work.
std::string OneByteReferences() {
  // "d" stands for 300 references to one byte, "e" for three times that, and the attribute repeats
  // "e" 1000 times: 300 * 3 * 1000 = 900,000.
  return R"s(<!DOCTYPE svg [<!ENTITY c "x"><!ENTITY d ")s" + Repeated("&c;", 300) + R"s("><!ENTITY e "&d;&d;&d;">]>)s" +
         Document(R"s(<rect width="4" height="4" class=")s" + Repeated("&e;", 1000) + R"s("/>)s");
}

// Ten levels of ten references each to an entity of `text`: ten thousand million copies of it written out.
std::string EntityBomb(const std::string& text, bool in_attribute) {
  std::string declarations = R"s(<!ENTITY e0 ")s" + text + R"s(">)s";
  // Each level refers ten times to the one below, so e9 stands for 10^9 copies of e0. With a text
  // of ten bytes that is 10^10 bytes from a document of well under 2,000 characters.
  for (int level = 1; level < 10; ++level) {
    declarations += "<!ENTITY e" + std::to_string(level) + " \"";
    for (int n = 0; n < 10; ++n) declarations += "&e" + std::to_string(level - 1) + ";";
    declarations += "\">";
  }
  // Entities in attributes and in content are expanded at different points of parsing, so the
  // bound is tried in both places.
  const std::string body = in_attribute ? R"s(<rect width="4" height="4" class="&e9;"/>)s"
                                        : R"s(<rect width="4" height="4"/><title>&e9;</title>)s";
  return "<!DOCTYPE svg [" + declarations + "]>" + Document(body);
}

TEST(SvgParse, EntityReferencesAreWrittenOutWithinABound) {
  // 1000 references of 900 bytes pass, while the 1200 in the table, 1,080,000 bytes, do not, so
  // the bound on the text lies between. This also shows that many references alone are no reason
  // to refuse a document.
  EXPECT_TRUE(ParseSvg(EntityReferences(1000)).has_value()) << "900,000 bytes written out";
  // The one-byte references would also write out 900,000 bytes, as much as the accepted document,
  // yet they are refused: the number of references counts and not just the length of the text.
  const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"many small references", EntityReferences(1200)},
      {"nested in content", EntityBomb("0123456789", false)},
      {"nested in an attribute", EntityBomb("0123456789", true)},
      {"nested empty references", EntityBomb("", false)},
      {"one-byte references in an attribute", OneByteReferences()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto document = ParseSvg(c.text);
    ASSERT_FALSE(document.has_value());
    // Going over the bound gives the same reason as malformed text, so a caller sees one kind of
    // failure.
    EXPECT_EQ(document.error(), "Could not parse the SVG document");
  }
}

// A 4 by 4 opaque red PNG.
constexpr char kRedPng[] =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklEQVR4nGP4z8DwHxkzkC4AADxAH+HggXe0AAAAAElFTkSuQmCC";

// Content librsvg would draw beside the black square, or paint over it, in every document of the table.
TEST(SvgRaster, DroppedContentNeverDrawsWhereverItIs) {
  // The tag is left open so that each row can close it as it is or add an attribute first, such as
  // the filter below.
  const std::string square = R"s(<rect id="r" x="1" y="1" width="4" height="4" fill="#000")s";
  const std::string filtered = square + R"s( filter="url(#f)"/>)s";
  // By default a filter works only on an area slightly larger than its shape. This one covers the
  // whole 20 x 20 picture, so that anything it painted would show far from the square.
  const std::string whole_area = R"s(filterUnits="userSpaceOnUse" x="0" y="0" width="20" height="20")s";
  // Each row puts content that must not draw somewhere other than directly under the root: in
  // definitions, patterns, markers or filters. The shapes that refer to it must stay blank too,
  // such as the rectangle at 10, 10 filled with a pattern that holds only an image.
  const struct {
    const char* name;
    std::string body;
  } kCases[] = {
      {"image in a pattern", square + "/>" +
                                 R"s(<defs><pattern id="p" patternUnits="userSpaceOnUse" width="20" height="20">)s" +
                                 R"s(<image href=")s" + kRedPng + R"s(" width="20" height="20"/></pattern></defs>)s" +
                                 R"s(<rect x="10" y="10" width="4" height="4" fill="url(#p)"/>)s"},
      {"style sheet in definitions", square + "/>" + R"s(<defs><style>rect { fill: red !important }</style></defs>)s"},
      {"style sheet in a pattern",
       square + "/>" + R"s(<defs><pattern id="p" width="1" height="1"><style>rect { fill: red !important })s" +
           R"s(</style></pattern></defs>)s"},
      {"use in a pattern", square + "/>" +
                               R"s(<defs><pattern id="p" patternUnits="userSpaceOnUse" width="20" height="20">)s" +
                               R"s(<use href="#r" x="10" y="10"/></pattern></defs>)s" +
                               R"s(<rect x="0" y="8" width="20" height="12" fill="url(#p)"/>)s"},
      {"use in a marker",
       square + "/>" + R"s(<defs><marker id="m" markerUnits="userSpaceOnUse" markerWidth="20" markerHeight="20">)s" +
           R"s(<use href="#r"/></marker></defs><path d="M 10 10 L 10 10" marker-start="url(#m)"/>)s"},
      {"flood", filtered + "<filter id='f' " + whole_area + "><feFlood flood-color='red'/></filter>"},
      {"image primitive", filtered + "<filter id='f' " + whole_area + "><feImage href='" + kRedPng + "'/></filter>"},
      {"turbulence", filtered + "<filter id='f' " + whole_area + "><feTurbulence baseFrequency='0.5'/></filter>"},
      {"lighting", filtered + "<filter id='f' " + whole_area +
                       "><feDiffuseLighting lighting-color='red'><feDistantLight/></feDiffuseLighting></filter>"},
      {"alpha offset", filtered + "<filter id='f' " + whole_area +
                           "><feColorMatrix values='0 0 0 0 1  0 0 0 0 0  0 0 0 0 0  0 0 0 0 1'/></filter>"},
      {"shadow function", square + R"s( style="filter: drop-shadow(8px 8px 0 red)"/>)s"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImageBitmap bitmap = RasterizeSvg(Parsed(Document(c.body)), 20, 20, {});
    // Red here would mean that a style sheet, an image or a filter had reached the square.
    EXPECT_EQ(At(bitmap, 3, 3).r, 0);
    EXPECT_EQ(At(bitmap, 3, 3).a, 255);
    // The square covers 4 x 4 whole pixels. A higher count means that something was drawn
    // elsewhere, and a lower one that the square was lost along with the dropped content.
    EXPECT_EQ(CountDrawn(bitmap), 16);
  }
}

TEST(SvgRaster, DroppedContentNeverDraws) {
  // The same content placed directly in the root. The copy by "use" would cover x 11 to 15 and the
  // letter would stand near the bottom, so either would raise the count above 16, while the style
  // sheet would turn the square red.
  const auto document = Parsed(Document(R"s(<style>rect { fill: red !important }</style>)s"
                                        R"s(<rect id="r" x="1" y="1" width="4" height="4" fill="#000"/>)s"
                                        R"s(<use href="#r" x="10"/><text x="10" y="15">A</text>)s"));
  const ImageBitmap bitmap = RasterizeSvg(document, 20, 20, {});
  EXPECT_EQ(At(bitmap, 3, 3).r, 0);
  EXPECT_EQ(At(bitmap, 3, 3).a, 255);
  EXPECT_EQ(CountDrawn(bitmap), 16);
}

}  // namespace
}  // namespace image
