// Companion maps of a chosen colour image, matched by their names and found in a real folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "interchange/materialfile/SiblingMaps.h"

namespace materialfile {
namespace {

using Names = std::vector<std::string>;

// The expected maps stand in the order metallic, roughness, normal, opacity. The colour word needs
// a boundary on both sides, so "basecolor2" matches nothing, and with two of them the last is
// swapped: COLOR_brick_Color finds color_brick_ALPHA. Text around the word must agree apart from
// case, which rules out a_roughness.v2.png. Where two files fit one kind, these rows expect the
// one listed first.
TEST(SiblingMapsTest, MatchesByColourWordAtWordBoundaries) {
  const struct {
    std::string chosen;
    Names folder;
    SiblingMaps expected;
  } cases[] = {
      {"Oak_Floor_BaseColor_2K.jpg",
       {"Oak_Floor_Roughness_2K.png", "oak_floor_normalGL_2k.PNG", "oak_floor_normal_2k.png", "Oak_Floor_Metal_2K.tif"},
       {std::nullopt, "Oak_Floor_Roughness_2K.png", "oak_floor_normalGL_2k.PNG", std::nullopt}},
      {"Plain.jpg", {"Plain_Roughness.png", "Roughness.png"}, {}},
      {"wood_basecolor2.png", {"wood_roughness2.png"}, {}},
      {"COLOR_brick_Color.JPG",
       {"color_brick_ALPHA.jpeg", "COLOR_brick_metal.bmp"},
       {"COLOR_brick_metal.bmp", std::nullopt, std::nullopt, "color_brick_ALPHA.jpeg"}},
      {"stone_col.png",
       {"stone_rough.png", "stone_mask.png", "stone_nor.png"},
       {std::nullopt, "stone_rough.png", "stone_nor.png", "stone_mask.png"}},
      {"a_diffuse.png",
       {"a_roughness.v2.png", "a_normal.jpg", "a_normal.png"},
       {std::nullopt, std::nullopt, "a_normal.jpg", std::nullopt}},
      {"a-albedo.png",
       {"a-metalness.png", "a-metallic.png"},
       {"a-metalness.png", std::nullopt, std::nullopt, std::nullopt}},
      {".color.png", {".rough.png"}, {}},
  };
  for (const auto& [chosen, folder, expected] : cases) {
    EXPECT_EQ(MatchSiblingMaps(chosen, folder), expected) << chosen;
  }
}

// The directory bark_normal.png has a fitting name but is no file, and sub/bark_metal.jpg lies a
// level too deep, so neither is found. A link to a regular file counts.
TEST(SiblingMapsTest, FindsRegularFilesOfTheFolderOnly) {
  // The process id keeps test processes running at the same time out of each other's folders.
  const auto folder = std::filesystem::temp_directory_path() / ("sibling-maps-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::create_directories(folder / "bark_normal.png");
  // The files stay empty, as only their names matter here; "sub" must exist before a file can be
  // opened in it.
  for (const char* name : {"bark_albedo.jpg", "bark_rough.jpg", "sub/bark_metal.jpg"}) std::ofstream(folder / name);
  std::filesystem::create_symlink(folder / "bark_rough.jpg", folder / "bark_opacity.png");
  EXPECT_EQ(FindSiblingMaps(folder / "bark_albedo.jpg"),
            (SiblingMaps{std::nullopt, "bark_rough.jpg", std::nullopt, "bark_opacity.png"}));
  // A folder that doesn't exist gives no maps rather than an exception.
  EXPECT_EQ(FindSiblingMaps(folder / "missing" / "bark_albedo.jpg"), SiblingMaps{});
  std::filesystem::remove_all(folder);
}

// Kinds past the last known one, up to the largest value, share the general name.
TEST(SiblingMapsTest, KindNames) {
  const std::pair<uint32_t, std::string_view> cases[] = {{0, "Metallic"}, {1, "Roughness"}, {2, "Normal"},
                                                         {3, "Opacity"},  {4, "Map"},       {~0u, "Map"}};
  for (const auto& [kind, name] : cases) EXPECT_EQ(MaterialMapKindName(kind), name);
}

}  // namespace
}  // namespace materialfile
