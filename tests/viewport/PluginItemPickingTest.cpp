// Tests of picking the items plugins provide: the nearest item under the pointer and window and crossing
// rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "QueryFixtures.h"
#include "viewport/View.h"

namespace viewport::test {
namespace {

using PickableItem = viewport::PluginPickableItem;
using ItemIds = std::vector<std::string>;

// Looking down at the origin from z = 10 through a perspective camera; the origin shows at the centre.
View PluginView(std::vector<PickableItem> items) {
  // At z = 0 the view is about 8.28 units wide over 200 pixels, so one unit covers roughly 24
  // pixels.
  View view;
  view.GetCamera() = camera::Camera::MakeCamera({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true, 45);
  view.SetViewportSize({200, 200}, {200, 200}, 1);
  view.SetPluginPickableItems(std::move(items));
  return view;
}

// Positive dx moves right and positive dy moves down the screen.
cgmath::Point2<float> Shifted(cgmath::Point2<float> point, float dx, float dy = 0) {
  return {point.x + dx, point.y + dy};
}

// The screen rectangle spanned by two model points.
PickRect ScreenRectOf(const View& view, const P3& a, const P3& b) {
  // Both points must lie in front of the eye, as the projections are dereferenced unchecked.
  const cgmath::Point2<float> sa = *view.ProjectPoint(a);
  const cgmath::Point2<float> sb = *view.ProjectPoint(b);
  return {std::min(sa.x, sb.x), std::min(sa.y, sb.y), std::abs(sb.x - sa.x), std::abs(sb.y - sa.y)};
}

TEST(PluginItemPickingTest, TheNearestItemWithinEightPixelsWinsAndTiesGoToTheLater) {
  // Each item gives its id, then segment end points taken in pairs, then single points.
  const View view = PluginView({
      {"near dot", {}, {{0.2, 0, 0}}},
      {"dot", {}, {{0, 0, 0}}},
      {"rail", {{-1, 1, 0}, {1, 1, 0}}, {}},
      {"twin", {}, {{0, -1, 0}}},
      {"twin later", {}, {{0, -1, 0}}},
      {"odd point", {{2, 0, 0}}, {}},
      {"behind the eye", {}, {{-2, 0, 20}}},
  });
  const cgmath::Point2<float> dot = *view.ProjectPoint({0, 0, 0});
  const cgmath::Point2<float> rail = *view.ProjectPoint({0.5, 1, 0});
  struct Case {
    std::string name;
    cgmath::Point2<float> pointer;
    std::optional<std::string> expected;
  };
  // The reach of 8 pixels is inclusive. In the third case the pointer is 6 pixels from "dot" and
  // about 1.2 from "near dot", which lies some 4.8 pixels to the right of "dot". "near dot" is
  // also listed earlier, so the rule for ties cannot be what selects it.
  const Case cases[] = {
      {"exactly 8 pixels away", Shifted(dot, -8), "dot"},
      {"8.01 pixels away", Shifted(dot, -8.01f), std::nullopt},
      {"the nearer of two in reach, whatever their order", Shifted(dot, 6), "near dot"},
      {"beside a segment", Shifted(rail, 0, 3), "rail"},
      {"equal distances", *view.ProjectPoint({0, -1, 0}), "twin later"},
      // A point behind the eye would mirror onto the lone point's pixel if it were projected.
      {"a lone segment point is no segment, a point behind the eye never projects", *view.ProjectPoint({2, 0, 0}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.PluginItemAt(c.pointer), c.expected);
  }
}

TEST(PluginItemPickingTest, WindowTakesItemsWhollyInsideAndCrossingThoseTouching) {
  // "two segments through" has no end point inside, so only testing its segments can find it. In
  // "segment point beyond an odd end" the third point has no partner and forms no segment, but it
  // still counts as a point of the item.
  const View view = PluginView({
      {"through", {{-3, 0, 0}, {3, 0, 0}}, {}},
      {"inside", {{-0.5, 0.5, 0}, {0.5, 0.5, 0}}, {{0, -0.5, 0}}},
      {"empty", {}, {}},
      {"half behind the eye", {}, {{0.5, -0.5, 0}, {0, 0, 20}}},
      {"two segments through", {{-3, 0.2, 0}, {3, 0.2, 0}, {-3, -0.2, 0}, {3, -0.2, 0}}, {}},
      {"outside", {{2, 2, 0}, {3, 3, 0}}, {{2, -2, 0}}},
      {"on the border", {}, {{-1, 1, 0}}},
      {"segment point beyond an odd end", {{0, 0, 0}, {0.1, 0, 0}, {5, 5, 0}}, {}},
  });
  const PickRect rect = ScreenRectOf(view, {-1, -1, 0}, {1, 1, 0});
  // The border counts as inside, and an item with no points is not taken even though nothing of it
  // lies outside. One point that cannot project is enough to keep "half behind the eye" out of a
  // window.
  EXPECT_EQ(view.PluginItemsInRectangle(rect, false), (ItemIds{"inside", "on the border"}));
  // For crossing, one point inside or one segment that meets the rectangle is enough; ids come
  // back in the order of the items.
  EXPECT_EQ(view.PluginItemsInRectangle(rect, true),
            (ItemIds{"through", "inside", "half behind the eye", "two segments through", "on the border",
                     "segment point beyond an odd end"}));
}

TEST(PluginItemPickingTest, CrossingClipsSegmentsToTheRectangleSides) {
  // The first diagonal follows x + y = 2.5 and misses the corner at (1, 1), although its bounding
  // box overlaps the rectangle. The second follows x + y = 1.8 and passes through (0.9, 0.9), with
  // both ends outside. The horizontal segments never cross the top side's line, so their height
  // alone decides, and the last one would enter only if it were extended.
  const View view = PluginView({
      {"diagonal past the corner", {{0.9, 1.6, 0}, {1.6, 0.9, 0}}, {}},
      {"diagonal through the corner", {{0.4, 1.4, 0}, {1.4, 0.4, 0}}, {}},
      {"along the top side", {{-3, 1, 0}, {3, 1, 0}}, {}},
      {"parallel above the top side", {{-3, 1.1, 0}, {3, 1.1, 0}}, {}},
      {"ending short of the side", {{3, 0, 0}, {1.1, 0, 0}}, {}},
  });
  const PickRect rect = ScreenRectOf(view, {-1, -1, 0}, {1, 1, 0});
  EXPECT_EQ(view.PluginItemsInRectangle(rect, true), (ItemIds{"diagonal through the corner", "along the top side"}));
}

}  // namespace
}  // namespace viewport::test
