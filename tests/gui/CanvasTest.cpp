// The canvas: which shape a point hits, and the one event per frame that presses, moves and releases give.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "detail/CanvasHitTest.h"
#include "gui/Canvas.h"

namespace gui {
namespace {

constexpr CanvasColor kRed{1, 0, 0, 1};

// A fixed 7 by 13 cell per character makes the label's box independent of fonts: "North" is 35
// wide and 13 high.
ImVec2 FixedTextSize(std::string_view text) {
  return {static_cast<float>(text.size()) * 7, 13};
}

TEST(CanvasHitTest, TheTopmostNamedShapeUnderThePointWins) {
  // Later shapes lie on top, so "dot" wins over "square" where they overlap. The unnamed circle at
  // (80, 80) does not hide the square below it.
  const std::vector<CanvasShape> shapes{
      {.kind = CanvasShapeKind::kPolygon,
       .id = "square",
       .points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
       .fill = kRed},
      {.kind = CanvasShapeKind::kCircle, .id = "dot", .points = {{50, 50}}, .radius = 10, .fill = kRed},
      {.kind = CanvasShapeKind::kCircle, .points = {{80, 80}}, .radius = 15, .fill = kRed},
      {.kind = CanvasShapeKind::kCircle, .id = "ring", .points = {{200, 50}}, .radius = 20, .stroke = kRed, .width = 2},
      {.kind = CanvasShapeKind::kPolyline, .id = "line", .points = {{300, 0}, {300, 100}, {400, 100}}, .stroke = kRed},
      {.kind = CanvasShapeKind::kPolyline, .id = "colourless", .points = {{500, 0}, {500, 100}}},
      {.kind = CanvasShapeKind::kPolygon,
       .id = "outline",
       .points = {{600, 0}, {700, 0}, {650, 80}},
       .stroke = kRed,
       .width = 20},
      {.kind = CanvasShapeKind::kText, .id = "label", .points = {{0, 200}}, .text = "North"},
      {.kind = static_cast<CanvasShapeKind>(9), .id = "odd", .points = {{0, 300}}},
  };
  struct Case {
    ImVec2 point;
    std::string hit;
  };
  // The ring has radius 20 and is unfilled: its centre misses, 24 from the centre hits and 25
  // misses. The line is hit 3 and 4 away; (340, 40) lies exactly on the segment that would join
  // its last point to its first. For the outline, 20 wide, (650, 30) is 30 from the top edge and
  // about 26.5 from the slanted ones, so it misses. The label's box includes its corner (35, 213).
  for (const Case& c :
       {Case{{50, 50}, "dot"}, Case{{10, 10}, "square"}, Case{{80, 80}, "square"},  // an unnamed shape over a named one
        Case{{200, 50}, ""}, Case{{219, 50}, "ring"}, Case{{224, 50}, "ring"}, Case{{225, 50}, ""},
        Case{{303, 50}, "line"}, Case{{350, 96}, "line"}, Case{{340, 40}, ""},  // an open polyline does not close back
        Case{{500, 50}, ""}, Case{{650, 30}, ""},  // an unfilled polygon is hit only near its edges
        Case{{650, 5}, "outline"}, Case{{610, 10}, "outline"}, Case{{35, 213}, "label"}, Case{{36, 213}, ""},
        Case{{0, 300}, ""}}) {
    EXPECT_EQ(detail::HitTest(shapes, c.point, FixedTextSize), c.hit) << c.point.x << "," << c.point.y;
  }
  // A segment of zero length counts as a point: 3 and 4 give 5, with no division by the length.
  EXPECT_EQ(detail::DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_EQ(detail::DistanceToSegment({5, 7}, {0, 0}, {10, 0}), 7);
  // Past the end, the distance runs to the end point (10, 0), again 3 and 4 giving 5; the distance
  // to the endless line would be 4.
  EXPECT_EQ(detail::DistanceToSegment({13, 4}, {0, 0}, {10, 0}), 5);
}

class CanvasTest : public gui_test::WidgetHarness {
 protected:
  void DrawBody() {
    // Read before the canvas is drawn, while the cursor still stands at its top left corner; the
    // size can only be read after it.
    origin = ImGui::GetCursorScreenPos();
    if (shown) events.push_back(Canvas("map", height, shapes));
    size = ImGui::GetItemRectSize();
  }
  // Moves to canvas coordinates and sets the button, then draws one frame; returns its event.
  CanvasEvent Step(ImVec2 at, bool down, int button = 0) {
    // Uses the origin stored by the previous frame. It is (0, 0) before the first one, which is
    // why the tests start with Idle(1).
    MoveMouse({origin.x + at.x, origin.y + at.y});
    SetButton(button, down);
    events.clear();
    Frame([&] { DrawBody(); });
    // While the canvas is hidden no event is recorded, and the caller gets a default one.
    return events.empty() ? CanvasEvent{} : events.back();
  }
  // Holds the mouse well away from the marker with button 0 up.
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Step({500, 150}, false);
  }

  std::vector<CanvasShape> shapes{
      {.kind = CanvasShapeKind::kCircle, .id = "marker", .points = {{100, 100}}, .radius = 10, .fill = kRed}};
  std::vector<CanvasEvent> events;
  float height = 200;
  bool shown = true;
  ImVec2 origin;
  ImVec2 size;
};

TEST_F(CanvasTest, APressAndReleaseInPlaceIsOneClickOnTheShape) {
  Idle(1);
  // A press alone reports nothing, as it may still become a click or a drag.
  EXPECT_EQ(Step({100, 100}, true).kind, CanvasEventKind::kNone);
  // One pixel of movement still counts as in place, and the click carries the position of the
  // release.
  const CanvasEvent click = Step({101, 100}, false);
  EXPECT_EQ(click.kind, CanvasEventKind::kClick);
  EXPECT_EQ(click.item, "marker");
  EXPECT_EQ(click.x, 101);
  EXPECT_EQ(Step({101, 100}, false).kind, CanvasEventKind::kNone);
}

TEST_F(CanvasTest, ADoubleClickIsReportedAtTheSecondPressOnly) {
  Idle(1);
  Step({100, 100}, true);
  EXPECT_EQ(Step({100, 100}, false).kind, CanvasEventKind::kClick);
  // The second press reports the double click at once, so its release must not add another click.
  const CanvasEvent second = Step({100, 100}, true);
  EXPECT_EQ(second.kind, CanvasEventKind::kDoubleClick);
  EXPECT_EQ(second.item, "marker");
  EXPECT_EQ(Step({100, 100}, false).kind, CanvasEventKind::kNone);
}

TEST_F(CanvasTest, DragsReportEachMoveThenTheRelease) {
  Idle(1);
  Step({100, 100}, true);
  // The first drag event counts from the press: 120 - 100 = 20. The item is the shape under the
  // press, although the pointer has already left the marker, which ends at 110.
  const CanvasEvent first = Step({120, 100}, true);
  EXPECT_EQ(first.kind, CanvasEventKind::kDrag);
  EXPECT_EQ(first.dx, 20);
  EXPECT_EQ(first.item, "marker");
  EXPECT_EQ(Step({120, 100}, true).kind, CanvasEventKind::kNone) << "no movement, no event";
  // Later events count from the previous drag position: 125 - 120 = 5 and 90 - 100 = -10.
  const CanvasEvent second = Step({125, 90}, true);
  EXPECT_EQ(second.dx, 5);
  EXPECT_EQ(second.dy, -10);
  // The button goes up in the frame of the last move: a drag now, the release in the next frame.
  EXPECT_EQ(Step({130, 90}, false).kind, CanvasEventKind::kDrag);
  // The late release keeps the place where the button went up, (130, 90), although the mouse has
  // moved on to (140, 95).
  const CanvasEvent release = Step({140, 95}, false);
  EXPECT_EQ(release.kind, CanvasEventKind::kRelease);
  EXPECT_EQ(release.x, 130);
  EXPECT_EQ(release.y, 90);
  EXPECT_EQ(Step({140, 95}, false).kind, CanvasEventKind::kNone);
}

TEST_F(CanvasTest, OtherButtonsAndEmptyPressesAreReportedAsSuch) {
  Idle(1);
  for (const int button : {1, 2}) {
    Step({300, 50}, true, button);
    const CanvasEvent click = Step({300, 50}, false, button);
    EXPECT_EQ(click.kind, CanvasEventKind::kClick);
    EXPECT_EQ(click.button, button);
    EXPECT_EQ(click.item, "");
    Idle(20);  // past the double-click time
  }
}

TEST_F(CanvasTest, ACanvasSkippedForAFrameForgetsItsPress) {
  Idle(1);
  Step({100, 100}, true);
  Step({120, 100}, true);
  // The drag is under way when the canvas misses a frame. Back on screen with the button up, it
  // reports neither a release nor a click for that old press.
  shown = false;
  Step({130, 100}, true);
  shown = true;
  EXPECT_EQ(Step({140, 100}, false).kind, CanvasEventKind::kNone);
  EXPECT_EQ(Step({140, 100}, false).kind, CanvasEventKind::kNone);
}

TEST_F(CanvasTest, AZeroHeightCanvasIsOnePixelHigh) {
  // A height of 0 is raised to one pixel, so the canvas still has a rectangle.
  height = 0;
  Idle(1);
  EXPECT_EQ(size.y, 1);
}

}  // namespace
}  // namespace gui
