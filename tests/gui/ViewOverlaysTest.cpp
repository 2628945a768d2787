/*
 * Checks the color conversion of screen labels and the placement of the hover tip.
 */
#include <gtest/gtest.h>

#include "detail/ViewOverlays.h"
#include "model/Color.h"

namespace gui::detail {
namespace {

// Truncation shows in the middle channel: 0.5 * 255 = 127.5 becomes 127.
TEST(ViewOverlays, LabelChannelsAreClampedAndTruncated) {
  EXPECT_EQ(ScreenLabelColor({1.5f, 0.5f, -0.2f, 1.0f}), IM_COL32(255, 127, 0, 255));
}

TEST(ViewOverlays, HoverTipStaysInsideTheDisplay) {
  struct Case {
    ImVec2 anchor;
    ImVec2 size;
    ImVec2 position;
  };
  const ImVec2 display = {800, 600};
  // The tip sits (14, 18) from its anchor. At the far corner it is pulled back to 800 - 50 - 4 =
  // 746 and 600 - 20 - 4 = 576; one too large starts at (4, 4).
  for (const Case& c : {Case{{100, 100}, {50, 20}, {114, 118}}, Case{{790, 590}, {50, 20}, {746, 576}},
                        Case{{10, 10}, {900, 700}, {4, 4}}}) {
    const ImVec2 position = HoverTipPosition(c.anchor, c.size, display);
    EXPECT_EQ(position.x, c.position.x);
    EXPECT_EQ(position.y, c.position.y);
  }
}

}  // namespace
}  // namespace gui::detail
