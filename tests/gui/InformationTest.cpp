/*
 * Checks which addresses and folders the opener refuses, the links of the open source credits, the
 * geometry of the logo and the wording of the history figures. The opener is given only input it
 * must refuse, so a passing run starts no browser or file manager. Only the logo test creates an
 * ImGui context, because the layout is worked out from the metrics of a font.
 */
#include <gtest/gtest.h>

#include "HeadlessContext.h"
#include "detail/InformationWindows.h"
#include "detail/LogoLayout.h"
#include "detail/OpenSourceCredits.h"
#include "foundation/http/BrowsableAddress.h"
#include "gui/OpenInBrowser.h"

namespace gui::detail {
namespace {

TEST(OpenInBrowser, RefusedAddressesNeverReachTheOpener) {
  // In turn: a scheme other than the web's, an address without a host, and one where a space would
  // let a command line option follow.
  for (const char* address : {"ftp://quarvel.example/", "https://", "https://a.example/ --new-window"}) {
    EXPECT_FALSE(OpenInBrowser(address)) << address;
  }
}

TEST(OpenInBrowser, OnlyAnExistingFolderByItsWholePathOpens) {
  // A relative path could start with "-" and be read as an option; a missing folder has nothing to show.
  for (const char* folder : {"plugins", "-plugins", "/no/such/folder/anywhere", "/etc/hostname", ""}) {
    // Besides the relative and missing paths, the list has an empty one and /etc/hostname, which
    // is a file and no folder on systems that have it.
    EXPECT_FALSE(OpenFolder(folder)) << folder;
  }
}

TEST(OpenInBrowser, EveryCreditLinksToItsLicenceOverHttps) {
  // Walks the whole table, so a credit added later is checked without a change here.
  for (const OpenSourceCredit& credit : kOpenSourceCredits) {
    EXPECT_TRUE(http::IsBrowsableAddress(credit.address)) << credit.name;
    EXPECT_FALSE(credit.license.empty()) << credit.name;
  }
}

TEST(Logo, PartsScaleWithTheWidthAndTheDotStandsOverTheLastLetter) {
  ImGuiContext* context = gui_test::CreateHeadlessContext({800, 600});
  // The font belongs to the context's atlas, so the reference is good only until DestroyContext at
  // the end.
  const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
  for (const float width : {902.56f, 451.28f, 340.0f}) {
    SCOPED_TRACE(width);
    // Pixels per design unit. Every expected length below is a design length times this, so
    // halving the width, as from 902.56 to 451.28, halves them all.
    const float s = width / kLogoDesignWidth;
    const LogoLayout layout = LayOutLogo(font, {10, 20}, width);
    EXPECT_NEAR(layout.letter_size, 211.2f * s, 1e-3f);
    EXPECT_NEAR(layout.mark_scale, 0.48f * s, 1e-6f);
    // The mark's origin lies left of and above the logo's corner at (10, 20), hence the
    // subtraction on both axes.
    EXPECT_NEAR(layout.mark_position.x, 10 - 31.2f * s, 1e-3f);
    EXPECT_NEAR(layout.mark_position.y, 20 - 30.24f * s, 1e-3f);
    // Font metrics are given at font.FontSize, so they are scaled by letter_size / FontSize before
    // they compare with the layout.
    EXPECT_NEAR(layout.baseline - layout.letter_top, font.Ascent * layout.letter_size / font.FontSize, 1e-3f);
    // Has to hold before front(), back() and the loop read the letters.
    ASSERT_EQ(layout.letters.size(), 7u);
    EXPECT_NEAR(layout.letters.front().pen, 10 + 229.36f * s, 1e-3f);
    // Each letter follows the one before by its advance less 3.52 design units.
    for (size_t i = 1; i < layout.letters.size(); ++i) {
      const float advance = font.FindGlyph(static_cast<ImWchar>(layout.letters[i - 1].letter))->AdvanceX;
      EXPECT_NEAR(layout.letters[i].pen - layout.letters[i - 1].pen,
                  advance * layout.letter_size / font.FontSize - 3.52f * s, 1e-3f);
    }
    const ImFontGlyph& last = *font.FindGlyph(static_cast<ImWchar>(layout.letters.back().letter));
    // The middle of the glyph's drawn part, from X0 to X1, and not of its advance, which includes
    // the space at its sides.
    const float ink_middle =
        layout.letters.back().pen + 0.5f * (last.X0 + last.X1) * layout.letter_size / font.FontSize;
    EXPECT_NEAR(0.5f * (layout.dot_min.x + layout.dot_max.x), ink_middle, 1e-3f);
    EXPECT_NEAR(layout.dot_max.x - layout.dot_min.x, 160 * 0.176f * s, 1e-3f);
    // y grows downwards, so the dot's middle above the baseline is a subtraction: 657 * 0.176 =
    // 115.632 pixels at a scale of 1.
    EXPECT_NEAR(0.5f * (layout.dot_min.y + layout.dot_max.y), layout.baseline - 657 * 0.176f * s, 1e-3f);
    EXPECT_NEAR(layout.dot_rounding, 29 * 0.176f * s, 1e-4f);
  }
  ImGui::DestroyContext(context);
}

TEST(Diagnostics, HistoryFiguresAgainstTheirLimits) {
  EXPECT_EQ(HistoryStepsText(12, 500), "12 of 500");
  // A limit of 0 drops the "of" part instead of printing a zero.
  EXPECT_EQ(HistoryStepsText(12, 0), "12");
  // 3 * 1048576 / 2 is 1572864 bytes, or 1.5 MiB; multiplying first keeps the integer division
  // exact. The limit is 256 * 1048576.
  EXPECT_EQ(HistoryMemoryText(3 * 1048576 / 2, 268'435'456), "1.5 MiB of 256.0 MiB");
  EXPECT_EQ(HistoryMemoryText(0, 0), "0.0 MiB");
}

}  // namespace
}  // namespace gui::detail
