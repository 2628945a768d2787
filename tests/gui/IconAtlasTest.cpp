/*
 * Checks how the icon atlas turns named SVG documents into textures, with every upload and release
 * read back from the `uploads` and `released` lists of a recording uploader. The plain tests call
 * RegisterIcon and GetTexture on an atlas directly and need no ImGui context. The drawing test
 * runs ImGui frames and goes through DrawIcon, which takes no atlas argument and depends on the
 * one set by SetActiveIconAtlas. Each uploader is declared before its atlas, so it outlives the
 * atlas that refers to it.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <vector>

#include "HeadlessImGuiTest.h"
#include "RecordingUploader.h"
#include "detail/Artwork.h"
#include "gui/IconAtlas.h"

namespace gui {
namespace {

using CountingUploader = testing::RecordingUploader;

constexpr char kSquare[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect x="2" y="2" width="16" height="16"/></svg>)";
constexpr char kCircle[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><circle cx="10" cy="10" r="8"/></svg>)";
// Twice as wide as high and filled to its edges, so that fitted into a square it leaves
// transparent rows while its ink still reaches the first column.
constexpr char kWide[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16"><rect width="32" height="16" fill="#f00"/></svg>)";

// Counts the rows whose first pixel has any alpha. Only column 0 is sampled, so the count is the
// height of the drawing just for artwork that touches the left edge, as kWide does.
int32_t OpaqueRows(const image::ImageBitmap& bitmap) {
  int32_t rows = 0;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    // Four bytes a pixel with alpha last: in a bitmap 20 wide, row 5 is read at 5 * 20 * 4 + 3 =
    // 403.
    if (bitmap.pixels[(static_cast<size_t>(y) * bitmap.width) * 4 + 3] > 0) ++rows;
  }
  return rows;
}

TEST(IconAtlas, EveryPieceOfArtworkParses) {
  // Parsing each document directly first lets a failure name the broken artwork, before the atlas
  // lookups below test the names.
  for (const detail::ArtworkDocument& document : detail::kArtwork) {
    EXPECT_TRUE(image::ParseSvg(document.text).has_value()) << document.name;
  }
  CountingUploader uploader;
  IconAtlas atlas(uploader);
  for (const char* name : {"component", "eye", "eye-hidden", "feedback", "group", "material", "model", "more", "robot",
                           "selection", "warning"}) {
    EXPECT_TRUE(atlas.GetTexture(name, 20).has_value()) << name;
  }
}

TEST(IconAtlas, TexturesAreWhiteMasksCachedByNameSizeAndStroke) {
  CountingUploader uploader;
  IconAtlas atlas(uploader);
  const std::optional<TextureId> first = atlas.GetTexture("eye", 24);
  ASSERT_TRUE(first);
  EXPECT_EQ(atlas.GetTexture("eye", 24), first);
  ASSERT_EQ(uploader.uploads.size(), 1u);
  const image::ImageBitmap& eye = uploader.uploads[0];
  EXPECT_EQ(eye.width, 24);
  EXPECT_EQ(eye.height, 24);
  for (size_t index = 0; index < eye.pixels.size(); index += 4) {
    // The shape lives in the alpha alone: the colour bytes stay 255 even in fully transparent
    // pixels, so the loop covers the whole bitmap and not just the ink.
    ASSERT_EQ(eye.pixels[index], 255);
    ASSERT_EQ(eye.pixels[index + 2], 255);
  }
  // No stroke, 1.5 and 2 are three textures; an unknown name or no size none.
  (void)atlas.GetTexture("eye", 24, 1.5f);
  (void)atlas.GetTexture("eye", 24, 2.0f);
  (void)atlas.GetTexture("eye", 24, 2.0f);
  // One upload from the calls without a stroke, one for 1.5 and one for 2; the repeated 2 is
  // answered from the cache.
  EXPECT_EQ(uploader.uploads.size(), 3u);
  EXPECT_FALSE(atlas.GetTexture("no such icon", 24));
  EXPECT_FALSE(atlas.GetTexture("eye", 0));

  ASSERT_TRUE(atlas.RegisterIcon("wide", kWide));
  (void)atlas.GetTexture("wide", 20);
  // The 32 by 16 drawing is scaled by its longer side to 20 by 10, which leaves 10 of the 20 rows
  // opaque.
  EXPECT_EQ(OpaqueRows(uploader.uploads.back()), 10);
}

TEST(IconAtlas, RegisteringAgainKeepsOrDropsTheTextures) {
  CountingUploader uploader;
  IconAtlas atlas(uploader);
  ASSERT_TRUE(atlas.RegisterIcon("shape", kSquare));
  const std::optional<TextureId> square = atlas.GetTexture("shape", 16);
  // The same text under the same name counts as no change, so textures already handed out stay
  // valid.
  ASSERT_TRUE(atlas.RegisterIcon("shape", kSquare));
  EXPECT_TRUE(uploader.released.empty());
  EXPECT_EQ(atlas.GetTexture("shape", 16), square);

  // A refused document must leave the earlier one and its texture in place.
  const std::expected<void, std::string> refused = atlas.RegisterIcon("shape", "<svg");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not parse the SVG document");
  EXPECT_EQ(atlas.GetTexture("shape", 16), square);
  // A width of zero gets past the parser and is refused for having nothing to show, hence the
  // different message.
  EXPECT_EQ(atlas.RegisterIcon("shape", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="20"/>)").error(),
            "The SVG document has no visible shapes");

  ASSERT_TRUE(atlas.RegisterIcon("shape", kCircle));
  // New text releases what was made from the old. Only the 16 pixel texture was ever requested, so
  // exactly one id comes back.
  EXPECT_EQ(uploader.released, std::vector<TextureId>{*square});
  EXPECT_NE(atlas.GetTexture("shape", 16), square);
}

TEST(IconAtlas, AFailedUploadIsTriedAgainAndReleaseGivesEverythingBack) {
  CountingUploader uploader;
  IconAtlas atlas(uploader);
  uploader.fail_next = true;
  // The failure must not be cached: the next line asks for the same name and size and has to get a
  // texture.
  EXPECT_FALSE(atlas.GetTexture("more", 16));
  EXPECT_TRUE(atlas.GetTexture("more", 16));
  (void)atlas.GetTexture("group", 16);
  atlas.ReleaseTextures();
  // "more" and "group" each hold one texture; the failed attempt left nothing to release.
  EXPECT_EQ(uploader.released.size(), 2u);
  // The documents stay.
  EXPECT_TRUE(atlas.GetTexture("more", 16));
}

using IconAtlasDrawing = gui_test::HeadlessImGuiTest;

TEST_F(IconAtlasDrawing, RoundsThePhysicalSizeUp) {
  ImGuiIO& io = ImGui::GetIO();
  CountingUploader uploader;
  IconAtlas atlas(uploader);
  SetActiveIconAtlas(&atlas);
  struct Case {
    float scale;
    float size;
    int32_t pixels;
  };
  // 16 * 1.5 is exactly 24, while 15.2 * 1 lies between two sizes and goes up to 16. The differing
  // results also make the second case upload anew from the shared atlas.
  for (const Case c : {Case{1.5f, 16.0f, 24}, Case{1.0f, 15.2f, 16}}) {
    io.DisplayFramebufferScale = {c.scale, c.scale};
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    const size_t before = uploader.uploads.size();
    DrawIcon(list, "eye", {10, 10}, c.size, IM_COL32_WHITE);
    DrawIcon(list, "eye", {40, 10}, c.size, IM_COL32_WHITE);
    // Two draws of the same icon at the same size share a single upload.
    ASSERT_EQ(uploader.uploads.size(), before + 1);
    EXPECT_EQ(uploader.uploads.back().width, c.pixels);
    // The quad keeps the logical size.
    EXPECT_FLOAT_EQ(list.VtxBuffer.back().pos.y - 10.0f, c.size);
    ImGui::EndFrame();
  }
  // The atlas is a local of this test, so the global pointer to it has to be cleared before it
  // goes out of scope.
  SetActiveIconAtlas(nullptr);
  ImGui::NewFrame();
  const size_t before = uploader.uploads.size();
  // "group" has not been drawn from this atlas before, so an atlas that was still active would
  // show up here as one more upload.
  DrawIcon(*ImGui::GetForegroundDrawList(), "group", {0, 0}, 16, IM_COL32_WHITE);
  EXPECT_EQ(uploader.uploads.size(), before);
  ImGui::EndFrame();
}

}  // namespace
}  // namespace gui
