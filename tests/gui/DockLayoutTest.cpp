#include <gtest/gtest.h>

#include "detail/DockLayout.h"

namespace gui::detail {
namespace {

TEST(DockLayout, RightColumnIs340PixelsWithinAFifthToTwoFifthsOfTheWidth) {
  struct Case {
    float width;
    float column;
  };
  for (const Case& c : {Case{850, 340}, Case{1200, 340}, Case{1700, 340}, Case{600, 240}, Case{849, 339.6f},
                        Case{2000, 400}, Case{0, 0}}) {
    EXPECT_NEAR(RightColumnWidth(c.width), c.column, 1e-3) << "width " << c.width;
  }
}

TEST(DockLayout, BarsFrameTheViewportAndPanesSplitTheColumn) {
  const DockLayout without_panels = ComputeDockLayout(1000, 700, 24, false);
  EXPECT_EQ(without_panels.tool_bar, (application::ViewportRect{0, 24, 1000, 60}));
  EXPECT_EQ(without_panels.status_bar, (application::ViewportRect{0, 666, 1000, 34}));
  EXPECT_EQ(without_panels.viewport, (application::ViewportRect{0, 84, 1000, 582}));
  EXPECT_FALSE(without_panels.upper_pane);

  const DockLayout with_panels = ComputeDockLayout(1000, 700, 24, true);
  EXPECT_EQ(with_panels.viewport.width, 660);
  ASSERT_TRUE(with_panels.upper_pane && with_panels.lower_pane);
  EXPECT_EQ(with_panels.upper_pane->x, 660);
  EXPECT_NEAR(with_panels.lower_pane->height, 0.56f * 582, 1e-3);
  EXPECT_NEAR(with_panels.upper_pane->height + with_panels.lower_pane->height, 582, 1e-3);

  // A window shorter than its bars keeps a 3D view one pixel high.
  EXPECT_EQ(ComputeDockLayout(300, 50, 24, false).viewport.height, 1);
}

}  // namespace
}  // namespace gui::detail
