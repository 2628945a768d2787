/*
 * Checks how the main window is divided into bars, the 3D view and a right column of two panes,
 * and how the user's split is read and written as settings text. The layout is computed from the
 * window size, the menu height, the open panes and an optional split, so the tests need no
 * interface. The split lines go through a tolerant reader and come back from the writer unchanged.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "detail/DockLayout.h"

namespace gui::detail {
namespace {

TEST(DockLayout, RightColumnIs340PixelsWithinAFifthToTwoFifthsOfTheWidth) {
  struct Case {
    float width;
    float column;
  };
  // The width is 340 held between 0.2 and 0.4 of the window. At 849 the upper limit is 339.6 and
  // applies; at 850 it is exactly 340. At 2000 the lower limit of 400 takes over.
  for (const Case& c : {Case{850, 340}, Case{1200, 340}, Case{1700, 340}, Case{600, 240}, Case{849, 339.6f},
                        Case{2000, 400}, Case{0, 0}}) {
    EXPECT_NEAR(RightColumnWidth(c.width), c.column, 1e-3) << "width " << c.width;
  }
}

TEST(DockLayout, BarsFrameTheViewportAndPanesSplitTheColumn) {
  const DockLayout without_panels = ComputeDockLayout(1000, 700, 24, {});
  // The menu takes 24 and the tool bar 60, so the view starts at 84. The status bar takes the last
  // 34 of 700, from 666, which leaves 666 - 84 = 582.
  EXPECT_EQ(without_panels.tool_bar, (application::ViewportRect{0, 24, 1000, 60}));
  EXPECT_EQ(without_panels.status_bar, (application::ViewportRect{0, 666, 1000, 34}));
  EXPECT_EQ(without_panels.viewport, (application::ViewportRect{0, 84, 1000, 582}));
  EXPECT_FALSE(without_panels.upper_pane);

  const DockLayout with_panels = ComputeDockLayout(1000, 700, 24, {.upper = true, .lower = true});
  EXPECT_EQ(with_panels.viewport.width, 660);
  ASSERT_TRUE(with_panels.upper_pane && with_panels.lower_pane);
  EXPECT_EQ(with_panels.upper_pane->x, 660);
  EXPECT_NEAR(with_panels.lower_pane->height, 0.56f * 582, 1e-3);
  EXPECT_NEAR(with_panels.upper_pane->height + with_panels.lower_pane->height, 582, 1e-3);

  // A pane with nothing open gives its height to the other.
  for (const ColumnPanes panes : {ColumnPanes{.upper = true}, ColumnPanes{.lower = true}}) {
    const DockLayout one = ComputeDockLayout(1000, 700, 24, panes);
    const std::optional<application::ViewportRect> pane = panes.upper ? one.upper_pane : one.lower_pane;
    ASSERT_TRUE(pane);
    EXPECT_EQ(*pane, (application::ViewportRect{660, 84, 340, 582}));
    EXPECT_FALSE(panes.upper ? one.lower_pane : one.upper_pane);
  }
  // The splitters move the column's edge within its limits and the line between the panes.
  const DockLayout moved =
      ComputeDockLayout(1000, 700, 24, {.upper = true, .lower = true}, {.columnWidth = 900, .upperShare = 0.25f});
  // A column of 900 is cut to two fifths of 1000, which is 400, and the view keeps 600.
  EXPECT_EQ(moved.viewport.width, 600);
  EXPECT_NEAR(moved.upper_pane->height, 0.25f * 582, 1e-3);

  // A window shorter than its bars keeps a 3D view one pixel high.
  EXPECT_EQ(ComputeDockLayout(300, 50, 24, {}).viewport.height, 1);
}

TEST(DockLayout, TheSplitSectionReadsNumbersIntoTheirRangesAndIgnoresTheRest) {
  struct Case {
    std::string_view line;
    ColumnSplit split;
  };
  // Finite numbers outside the range are clamped, while nan, inf, trailing characters, a missing
  // number and unknown names leave the split at its defaults.
  for (const Case& c :
       {Case{"Column=420", {.columnWidth = 420}}, Case{"UpperShare=0.3", {.upperShare = 0.3f}},
        Case{"UpperShare=2", {.upperShare = kMaximumUpperShare}},
        Case{"UpperShare=-1", {.upperShare = kMinimumUpperShare}}, Case{"Column=1e30", {.columnWidth = 16384}},
        Case{"Column=-5", {.columnWidth = 1}}, Case{"Column=nan", {}}, Case{"Column=inf", {}}, Case{"Column=", {}},
        Case{"Column 420", {}}, Case{"Column=42x", {}}, Case{"Width=420", {}}}) {
    ColumnSplit split;
    ReadColumnSplitLine(c.line, split);
    EXPECT_EQ(split, c.split) << c.line;
  }
  // Both values are exact in binary, so the text can be compared literally and the split read back
  // is equal without a tolerance.
  const ColumnSplit split{.columnWidth = 512.5f, .upperShare = 0.375f};
  const std::string written = WriteColumnSplit(split);
  EXPECT_EQ(written, "[QuarvelLayout][State]\nColumn=512.5\nUpperShare=0.375\n\n");
  ColumnSplit read;
  for (const std::string_view line : {"Column=512.5", "UpperShare=0.375"}) ReadColumnSplitLine(line, read);
  EXPECT_EQ(read, split);
}

}  // namespace
}  // namespace gui::detail
