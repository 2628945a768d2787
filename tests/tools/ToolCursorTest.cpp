/*
 * Checks the artwork of the tool icons and the mouse cursors composed from it, from the stored SVG
 * texts to single pixels. The documents are looked up by name, loaded and rasterized; icon and
 * crosshair cursors are then built from them as RGBA images with a hotspot, and the catalogue
 * records carry the results. The last tests give the compositor small hand-written drawings whose
 * pixel values can be worked out on paper. Cursor images are 32 pixels square and icon images 48,
 * while the icon drawings are 24 units square.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/CursorDocuments.h"
#include "tools/CursorImage.h"
#include "tools/ToolCatalog.h"
#include "tools/ToolCursor.h"

namespace tools {
namespace {

// Channels are widened to int, so that a failed comparison prints numbers and not characters.
struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Pixels are stored row by row with four bytes each: (10, 6) in an image 32 wide starts at byte (6
// * 32 + 10) * 4 = 808. The index is not checked, so x and y must lie inside the image.
Rgba PixelAt(std::span<const uint8_t> pixels, int32_t side, int32_t x, int32_t y) {
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Wrats the body in a drawing of 32 by 32 units, so that at scale 1 one unit is one cursor pixel
// and expected positions can be read off the shapes. A body that does not parse is a mistake in
// the test and aborts.
image::SvgDocument Svg(const std::string& body) {
  auto document =
      image::ParseSvg(R"s(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)s" + body + "</svg>");
  if (!document) std::abort();
  return std::move(*document);
}

// Returns a reference into the catalogue, so there is no empty result to give for a kind without a
// record; it aborts instead.
const ToolInfo& CatalogRecord(ToolKind kind) {
  for (const ToolInfo& info : ToolCatalog()) {
    if (info.kind == kind) return info;
  }
  std::abort();
}

TEST(CursorDocuments, HoldTheCrosshairThenEveryIconInOrder) {
  const std::array<std::string_view, 29> kNames = {"cursors/crosshair",
                                                   "icons/arc",
                                                   "icons/bevel",
                                                   "icons/chamfer",
                                                   "icons/circle",
                                                   "icons/dimension",
                                                   "icons/eraser",
                                                   "icons/extrude",
                                                   "icons/fillet",
                                                   "icons/flip",
                                                   "icons/freehand",
                                                   "icons/line",
                                                   "icons/material-picker",
                                                   "icons/measure",
                                                   "icons/move",
                                                   "icons/offset",
                                                   "icons/orbit",
                                                   "icons/paint",
                                                   "icons/pan",
                                                   "icons/polygon",
                                                   "icons/rectangle",
                                                   "icons/rotate",
                                                   "icons/scale",
                                                   "icons/section-plane",
                                                   "icons/select",
                                                   "icons/sun",
                                                   "icons/sweep",
                                                   "icons/text",
                                                   "icons/zoom"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    EXPECT_EQ(kCursorDocuments[i].name, kNames[i]);
    // The lookup must return the very entry at this index, not just one with an equal name.
    EXPECT_EQ(FindCursorDocument(kNames[i]), &kCursorDocuments[i]);
    // Each document first says in a comment what it shows.
    EXPECT_TRUE(kCursorDocuments[i].text.starts_with("<!-- ")) << kNames[i];
  }
  // A lookup needs the exact case and the folder prefix; anything else gives the end iterator.
  EXPECT_EQ(FindCursorDocument("icons/Select"), kCursorDocuments.end());
  EXPECT_EQ(FindCursorDocument("select"), kCursorDocuments.end());
}

TEST(CursorDocuments, IconsAreOutlinesWithATranslucentBodyWhereTheyHaveOne) {
  const struct {
    std::string_view icon;
    bool body;
  } kIcons[] = {{"arc", false},       {"bevel", true},     {"chamfer", true},       {"circle", true},
                {"dimension", false}, {"eraser", true},    {"extrude", true},       {"fillet", true},
                {"flip", true},       {"freehand", false}, {"line", true},          {"material-picker", true},
                {"measure", true},    {"move", false},     {"offset", true},        {"orbit", true},
                {"paint", true},      {"pan", true},       {"polygon", true},       {"rectangle", true},
                {"rotate", false},    {"scale", true},     {"section-plane", true}, {"select", true},
                {"sun", true},        {"sweep", true},     {"text", true},          {"zoom", true}};
  for (const auto& [icon, body] : kIcons) {
    const image::SvgDocument document = LoadCursorDocument("icons/" + std::string(icon));
    EXPECT_EQ(image::GetSvgSize(document), (image::SvgSize{24.0f, 24.0f})) << icon;
    const image::SvgRect bounds = image::GetSvgVisibleBounds(document);
    EXPECT_GE(bounds.x, 0.0) << icon;
    EXPECT_GE(bounds.y, 0.0) << icon;
    EXPECT_LE(bounds.x + bounds.width, 24.0) << icon;
    EXPECT_LE(bounds.y + bounds.height, 24.0) << icon;
    int body_pixels = 0;
    int strongest_body = 0;
    // Leaving out the opaque shapes removes the outlines, so whatever still has alpha belongs to a
    // translucent body.
    image::SvgRasterOptions translucent_only;
    translucent_only.excluded_shapes = image::SvgShapeClass::kOpaque;
    const image::ImageBitmap bitmap = image::RasterizeSvg(document, 24, 24, translucent_only);
    // Starts at byte 3 and steps by 4, which visits the alpha bytes alone.
    for (size_t i = 3; i < bitmap.pixels.size(); i += 4) {
      body_pixels += bitmap.pixels[i] > 0 ? 1 : 0;
      // The maximum is the measure because edge pixels are only partly covered and come out weaker
      // than the fill.
      strongest_body = std::max<int>(strongest_body, bitmap.pixels[i]);
    }
    EXPECT_EQ(body_pixels > 0, body) << icon;
    // Overlapping bodies would darken; one layer of fill opacity 0.22 is 56 of 255.
    if (body) {
      EXPECT_NEAR(strongest_body, 56, 2) << icon;
    }
  }
}

TEST(CursorDocuments, AnArtworkThatDoesNotLoadAborts) {
  // The death test runs the call in a child process and matches its error output, so the abort
  // message must name the missing artwork.
  EXPECT_DEATH(static_cast<void>(LoadCursorDocument("icons/absent")), "icons/absent");
}

TEST(ToolCursor, CatalogueRecordsCarryTheImagesOfEveryToolWithACursor) {
  int with_cursor = 0;
  for (size_t row = 0; row < kToolTable.size(); ++row) {
    const ToolSpec& spec = kToolTable[row];
    const ToolInfo& info = ToolCatalog()[row];
    // A tool without a cursor must have neither image. It is skipped before the lookup below,
    // which expects an icon document.
    if (spec.cursor == CursorForm::kNoCursor) {
      EXPECT_TRUE(info.icon.IsEmpty()) << spec.label;
      EXPECT_TRUE(info.cursor.IsEmpty()) << spec.label;
      continue;
    }
    ++with_cursor;
    EXPECT_NE(FindCursorDocument("icons/" + std::string(spec.icon)), kCursorDocuments.end()) << spec.label;
    EXPECT_EQ(info.icon.width, 48) << spec.label;
    EXPECT_EQ(info.icon.pixels.size(), 48u * 48u * 4u) << spec.label;
    EXPECT_EQ(info.cursor.width, 32) << spec.label;
    EXPECT_EQ(info.cursor.height, 32) << spec.label;
    EXPECT_EQ(info.cursor.pixels.size(), 32u * 32u * 4u) << spec.label;
    if (spec.cursor == CursorForm::kCrosshair) {
      // The crosshair's centre is the same for each of these tools, so the hotspot does not depend
      // on the icon beside it.
      EXPECT_EQ(info.cursor.hotspot_x, 9) << spec.label;
      EXPECT_EQ(info.cursor.hotspot_y, 9) << spec.label;
    }
  }
  EXPECT_EQ(with_cursor, 28);
}

TEST(ToolCursor, IconCursorsPutTheHotspotOnTheIconPointMovedByTheCentring) {
  const struct {
    ToolKind tool;
    CursorHotspot hotspot;
  } kCases[] = {
      // The arrow's visible bounds span x 4.25..17.25 and y 1.75..22.25: the centring moves it by (5, 4).
      {ToolKind::kSelect, {10, 6}},
      {ToolKind::kOrbit, {16, 16}},
      {ToolKind::kZoom, {14, 14}},
  };
  for (const auto& c : kCases) {
    const ToolImageView cursor = CatalogRecord(c.tool).cursor;
    EXPECT_EQ((CursorHotspot{cursor.hotspot_x, cursor.hotspot_y}), c.hotspot) << static_cast<uint32_t>(c.tool);
  }
  // The arrow's tip is drawn at the hotspot, with nothing above or left of it.
  const ToolCursor select = MakeIconCursor("select", 5.0, 2.5);
  EXPECT_EQ(select.hotspot, (CursorHotspot{10, 6}));
  const std::span<const uint8_t> pixels = select.cursor_image;
  EXPECT_GT(PixelAt(pixels, 32, 10, 6).a, 128);
  // These two pixels lie beyond the dark outline around the arrow. The top of the arrow moves to y
  // 1.75 + 4 = 5.75, and an outline of 1.25 pixels reaches up to 4.5, so row 3 stays empty.
  EXPECT_EQ(PixelAt(pixels, 32, 7, 3).a, 0);
  EXPECT_EQ(PixelAt(pixels, 32, 10, 3).a, 0);
}

TEST(ToolCursor, CrosshairCursorsKeepTheCrosshairClearOfTheIcon) {
  const image::SvgDocument crosshair = LoadCursorDocument("cursors/crosshair");
  // After the document come the scale, the x and y offsets, a stroke width and the flag that puts
  // that width in force. This layer draws the crosshair unscaled and in place.
  const std::array crosshair_only = {CursorLayer{&crosshair, 1.0, 0.0, 0.0, 0.0, false}};
  const std::vector<uint8_t> expected = ComposeCursorImage(crosshair_only);
  for (const std::string_view icon :
       {"freehand", "arc",     "rectangle", "circle", "polygon",       "extrude", "offset",
        "sweep",    "fillet",  "chamfer",   "bevel",  "move",          "rotate",  "scale",
        "flip",     "measure", "dimension", "text",   "section-plane", "sun"}) {
    const ToolCursor cursor = MakeCrosshairCursor(icon);
    EXPECT_EQ(cursor.hotspot, (CursorHotspot{9, 9}));
    const ToolImageView image = cursor.CursorImage();
    ASSERT_EQ(image.pixels.size(), 32u * 32u * 4u);
    // The four strokes point at an empty centre pixel.
    EXPECT_EQ(PixelAt(image.pixels, 32, 9, 9).a, 0);
    // One pixel on the left stroke and one on the lower stroke, both in the full body colour.
    EXPECT_EQ(PixelAt(image.pixels, 32, 5, 9), (Rgba{250, 250, 247, 255}));
    EXPECT_EQ(PixelAt(image.pixels, 32, 9, 14), (Rgba{250, 250, 247, 255}));
    int icon_pixels = 0;
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        const Rgba pixel = PixelAt(image.pixels, 32, x, y);
        // The upper left 14 by 14 pixels must equal the crosshair drawn alone, so neither the icon
        // nor its outline may reach in. Icon pixels are counted in the lower right block only; the
        // two mixed corners are left unchecked.
        if (x < 14 && y < 14) {
          EXPECT_EQ(pixel, PixelAt(expected, 32, x, y)) << icon << " at " << x << ", " << y;
        } else if (x >= 14 && y >= 14) {
          icon_pixels += pixel.a > 0 ? 1 : 0;
        }
      }
    }
    // Guards against an icon that is missing or drawn elsewhere, which the comparison with the
    // plain crosshair would let pass.
    EXPECT_GT(icon_pixels, 20) << icon;
  }
}

TEST(ToolCursor, IconImagesAreWhiteWithTheDrawingInTheAlpha) {
  const ToolCursor cursor = MakeIconCursor("select", 5.0, 2.5);
  const auto icon = cursor.IconImage();
  ASSERT_EQ(icon.width, 48);
  ASSERT_EQ(icon.height, 48);
  ASSERT_EQ(icon.pixels.size(), 48u * 48u * 4u);
  for (size_t i = 0; i < icon.pixels.size(); i += 4) {
    // The bitwise and of the three colour bytes is 255 only if each of them is 255. This holds for
    // fully transparent pixels too, since the shape is carried by alpha alone.
    ASSERT_EQ(icon.pixels[i] & icon.pixels[i + 1] & icon.pixels[i + 2], 255) << i / 4;
  }
  // The icon at scale 2: the arrow's body at icon point (7.5, 12.5), its left edge at x 5, outside at (20, 4).
  EXPECT_NEAR(PixelAt(icon.pixels, 48, 15, 25).a, 56, 3);
  EXPECT_EQ(PixelAt(icon.pixels, 48, 10, 25).a, 255);
  EXPECT_EQ(PixelAt(icon.pixels, 48, 40, 8).a, 0);
}

TEST(ToolCursor, TransparentCursorPixelsAreZeros) {
  for (const ToolCursor& cursor :
       {MakeIconCursor("select", 5.0, 2.5), MakeIconCursor("pan", 14.6, 14.7), MakeCrosshairCursor("sun")}) {
    int transparent = 0;
    for (size_t i = 0; i < cursor.cursor_image.size(); i += 4) {
      if (cursor.cursor_image[i + 3] != 0) continue;
      ++transparent;
      // The bitwise or is 0 only if all three colour bytes are 0, so no colour is left behind
      // where alpha is 0.
      EXPECT_EQ(cursor.cursor_image[i] | cursor.cursor_image[i + 1] | cursor.cursor_image[i + 2], 0);
    }
    // Without a transparent pixel the loop would have checked nothing.
    EXPECT_GT(transparent, 0);
  }
  // A default-made cursor holds no pixels, and its views must say so with an empty image and a
  // width of 0.
  const ToolCursor empty;
  EXPECT_TRUE(empty.CursorImage().IsEmpty());
  EXPECT_EQ(empty.CursorImage().width, 0);
  EXPECT_TRUE(empty.IconImage().IsEmpty());
}

TEST(CursorImage, ComposesBodyOverOutlineOverShade) {
  // An opaque square (x 8..16), and a translucent square (x 22..30) far enough away not to meet its outline.
  const image::SvgDocument document = Svg(R"s(<rect x="8" y="8" width="8" height="8"/>)s"
                                          R"s(<rect x="22" y="8" width="8" height="8" fill-opacity="0.3"/>)s");
  // Scale 1 and no offset keep the squares at the pixel positions written in the document.
  const std::array layers = {CursorLayer{&document, 1.0, 0.0, 0.0, 0.0, false}};
  const std::vector<uint8_t> image = ComposeCursorImage(layers);
  const struct {
    const char* where;
    int32_t x, y;
    Rgba expected;
  } kPixels[] = {
      {"body", 12, 12, {250, 250, 247, 255}},
      {"outline, fully inside the dilation", 7, 12, {18, 22, 25, 255}},
      {"shade at 40 percent", 26, 12, {18, 22, 25, 102}},
      {"nothing", 3, 3, {0, 0, 0, 0}},
  };
  for (const auto& p : kPixels) EXPECT_EQ(PixelAt(image, 32, p.x, p.y), p.expected) << p.where;
  // The dilation reaches a quarter pixel past the first outline column: partly covered, colour unchanged.
  const Rgba fringe = PixelAt(image, 32, 6, 12);
  EXPECT_NEAR(fringe.a, 64, 4);
  EXPECT_EQ(fringe.r, 18);
  // The flag replaces stroke widths: a one-pixel line drawn three pixels wide covers three rows of body.
  const image::SvgDocument line = Svg(R"s(<line x1="2" y1="16.5" x2="30" y2="16.5" stroke="#000"/>)s");
  // A width of 3 centred on y 16.5 covers y 15 to 18, which is rows 15, 16 and 17.
  const std::array wide = {CursorLayer{&line, 1.0, 0.0, 0.0, 3.0, true}};
  const std::vector<uint8_t> drawn = ComposeCursorImage(wide);
  int body_rows = 0;
  // Only the exact body colour counts, which keeps the outline rows above and below out of the
  // sum.
  for (int32_t y = 0; y < 32; ++y) body_rows += PixelAt(drawn, 32, 16, y) == Rgba{250, 250, 247, 255} ? 1 : 0;
  EXPECT_EQ(body_rows, 3);
}

TEST(CursorImage, CoverageKeepsTheLargestOfTheLayers) {
  const image::SvgDocument left = Svg(R"s(<rect x="0" y="0" width="4" height="4" fill-opacity="0.5"/>)s");
  const image::SvgDocument right = Svg(R"s(<rect x="0" y="0" width="4" height="4"/>)s");
  // The first and third layers overlap at the upper left, where the result must stay at 1 and not
  // add up. The second is scaled by 2 and then moved by 10, so its square covers x 10 to 18 and y
  // 0 to 8.
  const std::array layers = {CursorLayer{&left, 1.0, 0.0, 0.0, 0.0, false},
                             CursorLayer{&right, 2.0, 10.0, 0.0, 0.0, false},
                             CursorLayer{&right, 1.0, 0.0, 0.0, 0.0, false}};
  const std::vector<float> all = RasterizeCoverage(layers, image::SvgShapeClass::kNone, 0.0);
  // One coverage value for each pixel, 32 * 32 = 1024, indexed as y * 32 + x.
  ASSERT_EQ(all.size(), 1024u);
  // Every shape is drawn opaque, the translucent one included, and the scaled layer covers x 10..18.
  EXPECT_FLOAT_EQ(all[2 * 32 + 2], 1.0f);
  EXPECT_FLOAT_EQ(all[6 * 32 + 17], 1.0f);
  EXPECT_FLOAT_EQ(all[6 * 32 + 19], 0.0f);
  // The first layer holds nothing but a translucent square, so excluding that class leaves no
  // coverage at all.
  const std::vector<float> without_translucent =
      RasterizeCoverage(std::span(layers).first(1), image::SvgShapeClass::kTranslucent, 0.0);
  EXPECT_FLOAT_EQ(without_translucent[2 * 32 + 2], 0.0f);
  // The square ends at x 4 and grows by 0.5 to 4.5, so column 4 is half covered and column 5 is
  // untouched.
  const std::vector<float> dilated = RasterizeCoverage(std::span(layers).last(1), image::SvgShapeClass::kNone, 0.5);
  EXPECT_NEAR(dilated[2 * 32 + 4], 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(dilated[2 * 32 + 5], 0.0f);
}

}  // namespace
}  // namespace tools
