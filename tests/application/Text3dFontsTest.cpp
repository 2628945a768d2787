// 3D text in installed fonts the tests make: letters kerned into each other keep their counters open, so does a
// counter the clipper misplaces, a letter whose loops meet builds a solid, and a damaged font is refused with its
// message. The installed-font list is read once per process, so each test runs its checks in a process of its own
// whose font folder is set first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "application/text3d/Text3d.h"
#include "foundation/files/WholeFile.h"
#include "foundation/fonts/FontResolution.h"
#include "foundation/fonts/TextOutlines.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
#include "model/Solids.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "support/FontFolder.h"
#include "support/TinyFont.h"

namespace application {
namespace {

using fonts::test::FaceSpec;
using fonts::test::FontFolder;

// Square rings: the outer square 0..1000 one way round, the counter 200..800 the other, on an em of 1000 (ascent
// 800, descent -200), so one unit is a thousandth of the text height. "O" followed by "O" is kerned by -500, which
// pushes the second ring half way into the first.
FaceSpec Rings(const std::string& family) {
  const fonts::test::Outline ring{{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}},
                                  {{200, 200}, {800, 200}, {800, 800}, {200, 800}}};
  return {.glyphs = {{{}, 500}, {ring, 1000, 'O'}}, .kerning = {{1, 1, -500}}, .family = family};
}

template <typename Checks>
void InProcessWithFonts(const FontFolder& folder, Checks checks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUARVEL_FONT_DIRS", folder.root().c_str(), 1);
        checks();
        std::filesystem::remove_all(folder.root());
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

model::Model NewModel() {
  model::ModelBuilder builder;
  return std::move(builder.Build().value());
}

// Where the rings overlap, each one's curves cross the other's; the counter parts that lie in the other ring's
// filled area stay filled, and the rest are open, whichever vertices the crossings made.
TEST(Text3dFontsTest, OverlappingLettersKeepTheirCountersOpen) {
  FontFolder folder;
  folder.Write("rings.ttf", fonts::test::BuildTinyFace(Rings("Rings")));
  InProcessWithFonts(folder, [] {
    model::Model model = NewModel();
    const auto lettering = Build3dText(
        {.text = "OO", .height = 1, .depth = 0, .upright = false, .font = "system/Rings/Regular"}, model, false);
    ASSERT_TRUE(lettering.has_value()) << lettering.error().message;
    auto operation = model.BeginOperation("Paste");
    ASSERT_TRUE(model.GetRootEntities().PasteEntities(*operation, *lettering, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    double area = 0;
    for (const model::Face& face : model.GetRootEntities().GetFaces()) area += face.GetArea({});
    // Two rings of 0.64 overlapping by 0.2 (the strip 0.5..1 minus the band of both counters 0.2..0.8 high).
    EXPECT_NEAR(area, 2 * 0.64 - 0.2, 1e-9);
  });
}

// Positive for a counter-clockwise contour.
double SignedArea(const fonts::Contour& contour) {
  double twice = 0;
  for (size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
    twice += contour[j].x * contour[i].y - contour[i].x * contour[j].y;
  return twice / 2;
}

uint32_t ReadU16(const std::string& bytes, size_t at) {
  return uint32_t{uint8_t(bytes.at(at))} << 8 | uint8_t(bytes.at(at + 1));
}
uint32_t ReadU32(const std::string& bytes, size_t at) {
  return ReadU16(bytes, at) << 16 | ReadU16(bytes, at + 2);
}

// The bytes of one simple glyph of a TrueType file, found through its table directory, head and loca.
fonts::test::ByteList GlyphBytes(const std::string& font, uint32_t glyph) {
  std::map<std::string, size_t> table_at;
  for (uint32_t k = 0; k < ReadU16(font, 4); ++k) table_at[font.substr(12 + 16 * k, 4)] = ReadU32(font, 20 + 16 * k);
  const bool long_loca = ReadU16(font, table_at.at("head") + 50) != 0;
  const size_t loca = table_at.at("loca");
  const auto offset = [&](uint32_t g) {
    return long_loca ? ReadU32(font, loca + 4 * g) : 2 * ReadU16(font, loca + 2 * g);
  };
  const size_t begin = table_at.at("glyf") + offset(glyph);
  return {font.begin() + static_cast<std::ptrdiff_t>(begin),
          font.begin() + static_cast<std::ptrdiff_t>(table_at.at("glyf") + offset(glyph + 1))};
}

// Writes "Sliver Regular": the glyph found by fuzzing (glyph 4 of the regression font, whose name table it lacks)
// as "O" of a tiny face. The clipper builds its union with a counter given to a sliver beside the letter instead of
// to the letter around it, and its loops meet at six points: its two counters at two, the larger counter and the
// outer loop at two, the outer loop itself at one and the sliver the larger counter at one.
void WriteSliverFont(const FontFolder& folder) {
  const std::string found =
      ReadFileToString(std::string(QUARVEL_FONT_REGRESSIONS) + "/hole-given-to-a-sliver-outer-loop");
  FaceSpec spec{.glyphs = {{{}, 500}, {{}, 1000, 'O'}}, .family = "Sliver"};
  std::vector<fonts::test::FontTable> tables = fonts::test::TinyFaceTables(spec);
  const fonts::test::ByteList glyph = GlyphBytes(found, 4);
  fonts::test::ByteList& glyf = fonts::test::TableData(tables, "glyf");
  fonts::test::ByteList& loca = fonts::test::TableData(tables, "loca");
  ASSERT_EQ(loca.size(), 12u) << "long offsets of two glyphs, both empty";
  glyf.insert(glyf.end(), glyph.begin(), glyph.end());
  fonts::test::SetU32(loca, 8, static_cast<uint32_t>(glyf.size()));
  folder.Write("sliver.ttf", fonts::test::BuildFace(tables));
}

// The counter stays open, and the letter's faces have the loops and the area of its polygons.
TEST(Text3dFontsTest, ACounterTheClipperGaveToASliverStaysOpen) {
  FontFolder folder;
  WriteSliverFont(folder);
  InProcessWithFonts(folder, [] {
    const Text3dParameters flat{
        .text = "O", .height = 1, .depth = 0, .upright = false, .font = "system/Sliver/Regular"};
    const auto polygons = fonts::BuildTextPolygonsForFont(flat.text, flat.height, 0.0025, flat.font);
    ASSERT_TRUE(polygons.has_value()) << polygons.error();
    double filled = 0;
    size_t loops = 0;
    for (const fonts::TextPolygon& polygon : *polygons) {
      filled += SignedArea(polygon.outer);
      for (const fonts::Contour& hole : polygon.holes) filled += SignedArea(hole);
      loops += 1 + polygon.holes.size();
    }
    model::Model model = NewModel();
    const auto lettering = Build3dText(flat, model, false);
    ASSERT_TRUE(lettering.has_value()) << lettering.error().message;
    auto operation = model.BeginOperation("Paste");
    ASSERT_TRUE(model.GetRootEntities().PasteEntities(*operation, *lettering, {}).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
    double area = 0;
    size_t face_loops = 0;
    for (const model::Face& face : model.GetRootEntities().GetFaces()) {
      EXPECT_TRUE(face.IsValid());
      area += face.GetArea({});
      face_loops += face.GetLoops().size();
    }
    EXPECT_NEAR(area, filled, 1e-9);
    EXPECT_EQ(face_loops, loops);
  });
}

double TotalArea(const model::Entities& entities) {
  double area = 0;
  for (const model::Face& face : entities.GetFaces()) area += face.GetArea({});
  return area;
}

// Where loops of a glyph meet at a point, the letter's areas touch there, and the walls grown from both would share
// one edge. Lying flat, standing upright and extruded, the letter builds faces that are valid, a closed solid when
// extruded, and the project file keeps them through saving and opening.
TEST(Text3dFontsTest, TheLetterWhoseLoopsMeetBuildsASolidThatReopens) {
  FontFolder folder;
  WriteSliverFont(folder);
  InProcessWithFonts(folder, [] {
    struct Case {
      const char* name;
      double depth;
      bool upright;
    };
    const Case cases[] = {{"flat", 0, false}, {"extruded", 0.1, false}, {"extruded upright", 0.05, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      model::Model model = NewModel();
      const auto lettering = Build3dText(
          {.text = "O", .height = 1, .depth = c.depth, .upright = c.upright, .font = "system/Sliver/Regular"}, model,
          false);
      ASSERT_TRUE(lettering.has_value()) << lettering.error().message;
      auto operation = model.BeginOperation("Paste");
      ASSERT_TRUE(model.GetRootEntities().PasteEntities(*operation, *lettering, {}).has_value());
      ASSERT_TRUE(operation->Commit().has_value());
      const model::Entities root = model.GetRootEntities();
      ASSERT_FALSE(root.GetFaces().empty());
      for (const model::Face& face : root.GetFaces()) EXPECT_TRUE(face.IsValid());
      EXPECT_EQ(model::IsClosedSolid(root), c.depth > 0);

      const auto bytes = model::project::EncodeProject(model, std::nullopt);
      ASSERT_TRUE(bytes.has_value()) << bytes.error();
      auto opened = model::project::DecodeProject(*bytes);
      ASSERT_TRUE(opened.has_value()) << opened.error();
      const model::Entities reopened = opened->model.GetRootEntities();
      EXPECT_EQ(reopened.GetFaces().size(), root.GetFaces().size());
      EXPECT_EQ(reopened.GetEdges().size(), root.GetEdges().size());
      EXPECT_NEAR(TotalArea(reopened), TotalArea(root), 1e-9);
      EXPECT_EQ(model::IsClosedSolid(reopened), c.depth > 0);
    }
  });
}

TEST(Text3dFontsTest, ADamagedFontIsRefusedByName) {
  FontFolder folder;
  std::vector<fonts::test::FontTable> tables = fonts::test::TinyFaceTables(Rings("Broken"));
  fonts::test::TableData(tables, "loca").resize(4);
  folder.Write("broken.ttf", fonts::test::BuildFace(tables));
  InProcessWithFonts(folder, [] {
    const std::string damaged =
        "The font Broken Regular is damaged and can't be read. Choose another font to edit the text.";
    model::Model model = NewModel();
    const Text3dParameters parameters{.text = "O", .height = 1, .depth = 0.1, .font = "system/Broken/Regular"};
    const document::DocumentError error{document::DocumentError::kFailed, damaged};
    const auto built = Build3dText(parameters, model, true);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), error);
    const auto outline = Build3dTextOutline(parameters);
    ASSERT_FALSE(outline.has_value());
    EXPECT_EQ(outline.error(), error);
  });
}

}  // namespace
}  // namespace application
