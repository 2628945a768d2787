// The choice controls: which options a search keeps, the colour code, the switch's size, and clicks that choose.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "WidgetHarness.h"
#include "detail/ChoiceFilter.h"
#include "foundation/fonts/FontResolution.h"
#include "gui/ChoiceControls.h"
#include "gui/FontCombo.h"

namespace gui {
namespace {

TEST(ChoiceFilter, OnlyListsOfThirteenOrMoreAreSearchedIgnoringCase) {
  std::vector<std::string_view> options{"Stone", "Pastel", "St"};
  // Fills the list up to 13 with "Brick", the smallest size that is searched; short_list below
  // holds the first 12.
  options.resize(13, "Brick");
  const std::vector<std::string_view> short_list(options.begin(), options.begin() + 12);
  const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // With 12 options the search text is ignored and all of them come back.
  EXPECT_EQ(detail::FilterOptions(short_list, "st"), std::vector<int>(all.begin(), all.begin() + 12));
  // The result holds indices into the full list, in list order. "ST" is found at the start of
  // "Stone", inside "Pastel" and as the whole of "St".
  EXPECT_EQ(detail::FilterOptions(options, "ST"), (std::vector<int>{0, 1, 2}));
  // An option shorter than the search never matches it.
  EXPECT_EQ(detail::FilterOptions(options, "Stonework"), std::vector<int>{});
  EXPECT_EQ(detail::FilterOptions(options, ""), all);
}

TEST(FontCombo, ShowsTheFontsCurrentItemOrAnUnlistedOneAsNotInstalled) {
  // The index just past the listed fonts stands for the extra item that shows a font not in the
  // list.
  const auto listed = static_cast<int>(fonts::ChoosableFonts().size());
  // An empty id gives item 0. For an unlisted id the missing text drops "system/" and turns the
  // remaining slash into a space. A mixed selection overrides the id: it gives -1 and no missing
  // text, even for an unlisted font.
  const struct {
    std::string_view id;
    bool mixed;
    int current;
    std::string_view missing;
  } rows[] = {
      {"", false, 0, ""},
      {"source-code-pro", false, 2, ""},
      {"system/Nowhere Sans/Bold", false, listed, "Nowhere Sans Bold (not installed)"},
      {"mystery", false, listed, "mystery (not installed)"},
      {"system/Nowhere Sans/Bold", true, -1, ""},
      {"", true, -1, ""},
  };
  for (const auto& row : rows) {
    const FontComboItems items = DescribeFontCombo(row.id, row.mixed);
    EXPECT_EQ(items.current, row.current) << row.id << " mixed " << row.mixed;
    EXPECT_EQ(items.missing, row.missing) << row.id << " mixed " << row.mixed;
  }
}

TEST(ColorCodes, ChannelsRoundAndClamp) {
  // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex. The alpha is left out of the code.
  EXPECT_EQ(ColorCode({1, 0.5f, 0, 1}), "#FF8000");
  // Values outside 0 to 1 are clamped before conversion: -0.5 gives 00 and 2 gives FF. 0.2 * 255 =
  // 51 gives 33.
  EXPECT_EQ(ColorCode({-0.5f, 2, 0.2f, 0}), "#00FF33");
}

class ChoiceControlTest : public gui_test::WidgetHarness {};

TEST_F(ChoiceControlTest, ASwitchWithoutLabelIsItsTrackWideAndFlipsOnClick) {
  bool on = false;
  ImVec2 min;
  ImVec2 max;
  bool toggled = false;
  const auto body = [&] {
    // The flip is reported in one frame only, so |= keeps it when a later frame of the same click
    // reports none.
    toggled |= ToggleSwitch("##shadows", on);
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
  };
  Frame(body);
  // Both sizes are rounded to whole pixels, the width from the already rounded track. With a frame
  // height of 19, the track is 13 high and 23 wide.
  const float track = std::round(0.7f * ImGui::GetFrameHeight());
  EXPECT_EQ(max.x - min.x, std::round(1.8f * track));
  Click(gui_test::Center(min, max), body);
  EXPECT_TRUE(on);
  EXPECT_TRUE(toggled);
}

TEST_F(ChoiceControlTest, ChoosingTheChosenRadioOptionReportsNothing) {
  const std::vector<std::string_view> options{"Metres", "Inches"};
  int chosen = 0;
  std::vector<std::pair<ImVec2, ImVec2>> boxes;
  int changes = 0;
  const auto body = [&] {
    boxes.clear();
    ImGui::PushID("radio");
    changes += RadioChoice("Unit", chosen, options) ? 1 : 0;
    ImGui::PopID();
    // The last item is the last option; the first lies before it on the same line.
    boxes.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
  };
  // Draws once so that the option's rectangle is known before it is clicked.
  Frame(body);
  const auto [min, max] = boxes.back();
  // Six pixels in from the left edge lands on the last option, index 1.
  Click({min.x + 6, (min.y + max.y) / 2}, body);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(changes, 1);
  // The same click again finds option 1 already chosen, so the count of changes stays at 1.
  Click({min.x + 6, (min.y + max.y) / 2}, body);
  EXPECT_EQ(changes, 1);
}

TEST_F(ChoiceControlTest, ATreeArrowDoesNotSelectAndTheTextSelectsOnce) {
  const std::vector<TreeSelectItem> items{
      {.id = "group", .label = "Group", .children = {{.id = "edge", .label = "Edge"}}}};
  std::string selected;
  ImVec2 min;
  ImVec2 max;
  int changes = 0;
  const auto body = [&] { changes += TreeSelect("tree", items, selected) ? 1 : 0; };
  // The first node is the window's first item.
  Frame([&] {
    min = ImGui::GetCursorScreenPos();
    body();
    max = {min.x + 200, min.y + ImGui::GetFontSize()};
  });
  const float middle = (min.y + max.y) / 2;
  // Half a font size from the left edge lands on the arrow, while 60 pixels in lands on the node's
  // text.
  Click({min.x + ImGui::GetFontSize() / 2, middle}, body);
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(changes, 0);
  Click({min.x + 60, middle}, body);
  // The selection is stored as the item's id, not as its label "Group".
  EXPECT_EQ(selected, "group");
  EXPECT_EQ(changes, 1);
  Click({min.x + 60, middle}, body);
  EXPECT_EQ(changes, 1) << "selecting the selected node again is no change";
}

}  // namespace
}  // namespace gui
