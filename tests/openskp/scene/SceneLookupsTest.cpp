// The scene builders' lookups: materials by id, colours of materials and layers, image types.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "openskp/SceneLookups.h"

namespace openskp {
namespace {

// Checks the lookups on small RawParsed values filled by hand, covering found, missing and
// malformed input. The colour cases pin rounding and clamping of the scaled alpha, and a null
// material must give no colour.
TEST(SceneLookups, MaterialColourScalesAlphaByOpacity) {
  struct Case {
    int32_t alpha;
    double opacity;
    int32_t expected;
  };
  // 255 × 0.5 = 127.5 must come out as 128, not 127; 600 is held to 255 and negative products to
  // 0. A NaN opacity must still give 255.
  const Case cases[]{{255, 0.5, 128}, {300, 2.0, 255}, {-4, 1.0, 0},
                     {255, -1.0, 0},  {128, 1.0, 128}, {255, std::nan(""), 255}};
  for (const Case& c : cases) {
    RawParsed parsed;
    const auto material = scenetest::AddMaterial(parsed, 1, "m", {10, 20, 30, c.alpha}, c.opacity);
    EXPECT_EQ(material_colour(material), (SceneColour{10, 20, 30, c.expected})) << c.alpha << " " << c.opacity;
  }
  EXPECT_EQ(material_colour(nullptr), std::nullopt);
}

TEST(SceneLookups, MaterialById) {
  RawParsed parsed;
  const auto by_name = scenetest::AddMaterial(parsed, 1, "Brick", {1, 2, 3, 255});
  auto by_folder = std::make_shared<RawMaterial>();
  // Id 2's name is a key only in the folder map, id 3's is in neither map, and id 4 has no name at
  // all.
  parsed.material_names[2] = "Glass_folder";
  parsed.materials_by_folder["Glass_folder"] = by_folder;
  parsed.material_names[3] = "Nowhere";
  EXPECT_EQ(material_by_id(parsed, 1), by_name);
  EXPECT_EQ(material_by_id(parsed, 2), by_folder);
  EXPECT_EQ(material_by_id(parsed, 3), nullptr);
  EXPECT_EQ(material_by_id(parsed, 4), nullptr);
  EXPECT_EQ(material_by_id(parsed, std::nullopt), nullptr);
}

TEST(SceneLookups, LayerColour) {
  RawParsed parsed;
  // Stored without alpha, so the lookup has to add 255; an unknown layer gets an opaque grey.
  parsed.layer_colors["Walls"] = {200, 180, 150};
  EXPECT_EQ(layer_colour(parsed, "Walls"), (SceneColour{200, 180, 150, 255}));
  EXPECT_EQ(layer_colour(parsed, "Roof"), (SceneColour{136, 136, 136, 255}));
}

TEST(SceneLookups, ImageMimeType) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::optional<std::string> type;
  };
  const Case cases[]{
      {{0xFF, 0xD8, 0xFF}, "image/jpeg"},
      {{0xFF, 0xD8}, std::nullopt},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, std::nullopt},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, "image/png"},
      {{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, std::nullopt},
      {{}, std::nullopt},
  };
  // The byte count identifies a failing case, as the six lengths differ.
  for (const Case& c : cases) EXPECT_EQ(image_mime_type(c.bytes), c.type) << c.bytes.size();
}

}  // namespace
}  // namespace openskp
