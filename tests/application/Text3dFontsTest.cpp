// 3D text in installed fonts the tests make: letters kerned into each other keep their counters open, and a
// damaged font is refused with its message. The installed-font list is read once per process, so each test runs its
// checks in a process of its own whose font folder is set first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "application/text3d/Text3d.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"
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
