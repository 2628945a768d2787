// Checks the theme's fonts and the icon atlas by what ends up in their textures. The first test
// draws one frame, then looks up faces, glyphs and texels in ImGui's font atlas. The second splits
// a frame by hand, replaces an icon between drawing and rendering, and reads the framebuffer and
// the GL texture name afterwards.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "GuiFixture.h"
#include "gui/IconAtlas.h"
#include "gui/theme/Theme.h"

namespace gui_test {
namespace {

using gui::theme::Font;
using gui::theme::FontFace;

class InterfaceLookTest : public GuiTest {};

TEST_F(InterfaceLookTest, TextFacesAreBakedAtEachSizeWithTheIconGlyphs) {
  Frame(EditablePresentation());
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // Stops here when there are too few fonts, since entries 0 to 3 are indexed next. Entry 0
  // matters most: ImGui uses it when no default font is set.
  ASSERT_GE(atlas.Fonts.Size, 4);
  EXPECT_EQ(atlas.Fonts[0], Font(FontFace::kRegular));
  EXPECT_EQ(atlas.Fonts[1], Font(FontFace::kBold));
  EXPECT_EQ(atlas.Fonts[2], Font(FontFace::kWordmark));
  EXPECT_EQ(atlas.Fonts[3], Font(FontFace::kCode));
  EXPECT_NE(std::string(Font(FontFace::kRegular)->GetDebugName()).find("Inter-Regular"), std::string::npos);
  EXPECT_NE(std::string(Font(FontFace::kBold)->GetDebugName()).find("Inter-SemiBold"), std::string::npos);
  EXPECT_NE(std::string(Font(FontFace::kWordmark)->GetDebugName()).find("Manrope-Light"), std::string::npos);
  for (const FontFace face : {FontFace::kRegular, FontFace::kBold}) {
    for (const float size : {14.0f, 16.0f, 20.0f}) {
      ImFont* font = Font(face, size);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->FontSize, size);
      // Every city name and offset text: Latin Extended-A and -B and the minus sign; the arrow of typed readings.
      for (const ImWchar letter : {0x0103, 0x0142, 0x015F, 0x0219, 0x021B, 0x2212, 0x2192}) {
        // FindGlyph would return the fallback glyph for a missing letter and hide the gap; this
        // variant returns null.
        EXPECT_NE(font->FindGlyphNoFallback(letter), nullptr) << font->GetDebugName() << " U+" << std::hex << letter;
      }
      const ImFontGlyph* outliner = font->FindGlyphNoFallback(0xE004);
      ASSERT_NE(outliner, nullptr) << font->GetDebugName();
      // The glyph's square in the atlas carries the artwork.
      const int x0 = static_cast<int>(outliner->U0 * static_cast<float>(atlas.TexWidth));
      // Texture coordinates are fractions of the atlas: 0.25 in a 1024-wide atlas is column 256.
      const int x1 = static_cast<int>(outliner->U1 * static_cast<float>(atlas.TexWidth));
      const int y0 = static_cast<int>(outliner->V0 * static_cast<float>(atlas.TexHeight));
      const int y1 = static_cast<int>(outliner->V1 * static_cast<float>(atlas.TexHeight));
      int covered = 0;
      for (int y = y0; y < y1; ++y) {
        // Alpha is the top byte of the packed pixel, so this counts texels that are more than half
        // opaque.
        for (int x = x0; x < x1; ++x) covered += (atlas.TexPixelsRGBA32[y * atlas.TexWidth + x] >> 24) > 128;
      }
      // A 16 by 16 square has 256 texels and 256 / 10 gives 25, so at least 26 must be covered. An
      // empty square fails too, as 0 is not greater than 0.
      EXPECT_GT(covered, (x1 - x0) * (y1 - y0) / 10) << font->GetDebugName();
    }
  }
  // Nearest baked size.
  EXPECT_EQ(Font(FontFace::kRegular, 19.0f)->FontSize, 20.0f);
  // 15 lies midway between 14 and 16, and the tie goes to the smaller size.
  EXPECT_EQ(Font(FontFace::kBold, 15.0f)->FontSize, 14.0f);
}

// A texture released while the frame is being drawn still shows in that frame and is deleted after Render.
TEST_F(InterfaceLookTest, ATextureReleasedMidFrameStillDrawsAndIsGoneAfterRender) {
  const application::PresentationState presentation = EditablePresentation();
  Frame(presentation);
  ResizeTarget();
  // Begins the frame by hand, which leaves room to change the icon between Draw and Render.
  gui_->NewFrame({.width = width_, .height = height_, .duration = frame_seconds_, .pixel_scale = 1.0f});
  (void)gui_->Draw(presentation, std::nullopt);
  gui::IconAtlas* atlas = gui::ActiveIconAtlas();
  ASSERT_NE(atlas, nullptr);
  constexpr char kBlock[] =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
  ASSERT_TRUE(atlas->RegisterIcon("block", kBlock));
  const std::optional<gui::TextureId> texture = atlas->GetTexture("block", 64);
  ASSERT_TRUE(texture);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(*texture)), GL_TRUE);
  gui::DrawIcon(*ImGui::GetForegroundDrawList(), "block", {300, 300}, 64, IM_COL32(255, 0, 0, 255));
  // A new text gives the drawn texture back in the middle of the frame.
  ASSERT_TRUE(atlas->RegisterIcon("block", std::string(kBlock) + " "));
  ResizeTarget();
  glViewport(0, 0, width_, height_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  gui_->Render();
  const std::vector<uint8_t> pixels = ReadPixels();
  // The 64-pixel icon starts at 300, so its middle is 300 + 32 = 332 on both axes; each pixel
  // takes four bytes.
  const size_t centre = (static_cast<size_t>(332) * width_ + 332) * 4;
  EXPECT_EQ(pixels[centre], 255);
  EXPECT_EQ(pixels[centre + 1], 0);
  EXPECT_EQ(glIsTexture(static_cast<GLuint>(*texture)), GL_FALSE);
}

}  // namespace
}  // namespace gui_test
