// The fixed rectangles of the main window: the tool bar under the menu bar, the status bar at the bottom, the right
// column of panels split into two tab panes, and the 3D view in the rest.
#pragma once

#include <optional>

#include "application/ViewportFraming.h"

namespace gui::detail {

inline constexpr float kToolBarHeight = 60.0f;
inline constexpr float kStatusBarHeight = 34.0f;

struct DockLayout {
  application::ViewportRect tool_bar;
  application::ViewportRect status_bar;
  // Present only while a panel exists.
  std::optional<application::ViewportRect> upper_pane;
  std::optional<application::ViewportRect> lower_pane;
  application::ViewportRect viewport;
};

// 340 pixels, kept between 0.2 and 0.4 of the width.
float RightColumnWidth(float width);
DockLayout ComputeDockLayout(float width, float height, float menu_bar_height, bool has_panels);

}  // namespace gui::detail
