#include <gtest/gtest.h>

#include "application/DocumentSession.h"
#include "detail/CursorChoice.h"
#include "detail/ViewOverlays.h"
#include "model/Color.h"

namespace gui::detail {
namespace {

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
  for (const Case& c : {Case{{100, 100}, {50, 20}, {114, 118}}, Case{{790, 590}, {50, 20}, {746, 576}},
                        Case{{10, 10}, {900, 700}, {4, 4}}}) {
    const ImVec2 position = HoverTipPosition(c.anchor, c.size, display);
    EXPECT_EQ(position.x, c.position.x);
    EXPECT_EQ(position.y, c.position.y);
  }
}

TEST(CursorChoice, TheInterfaceOwnsThePointerOverTheViewsRequest) {
  using application::ViewportCursor;
  using platform::StandardCursor;
  const ViewportCursor crosshair{.shape = ViewportCursor::Shape::kCrosshair};
  const ViewportCursor not_allowed{.shape = ViewportCursor::Shape::kNotAllowed};
  const ViewportCursor tool{.shape = ViewportCursor::Shape::kTool, .tool = tools::ToolKind::kLine};
  EXPECT_EQ(ChooseCursor(true, ImGuiMouseCursor_TextInput, crosshair), StandardCursor::kIBeam);
  EXPECT_EQ(ChooseCursor(true, ImGuiMouseCursor_Arrow, crosshair), StandardCursor::kArrow);
  EXPECT_EQ(ChooseCursor(false, ImGuiMouseCursor_TextInput, crosshair), StandardCursor::kCrosshair);
  EXPECT_EQ(ChooseCursor(false, ImGuiMouseCursor_Arrow, not_allowed), StandardCursor::kNotAllowed);
  EXPECT_EQ(ChooseCursor(false, ImGuiMouseCursor_Arrow, tool), StandardCursor::kArrow);
  EXPECT_EQ(ChooseCursor(false, ImGuiMouseCursor_Arrow, std::nullopt), StandardCursor::kArrow);
}

}  // namespace
}  // namespace gui::detail
