// The fixed rectangles of the main window: the tool bar under the menu bar, the status bar at the bottom, the right
// column of panels split into two tab panes, and the 3D view in the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "application/camera/ViewportFraming.h"

namespace gui::detail {

inline constexpr float kToolBarHeight = 60.0f;
inline constexpr float kStatusBarHeight = 34.0f;
inline constexpr float kDefaultColumnWidth = 340.0f;
inline constexpr float kDefaultUpperShare = 0.44f;

// Where the user put the splitters: the column's width before it is kept within 0.2 to 0.4 of the window's width,
// and the upper pane's share of the column's height. Kept in [QuarvelLayout][State].
struct ColumnSplit {
  float columnWidth = kDefaultColumnWidth;
  float upperShare = kDefaultUpperShare;
  friend bool operator==(const ColumnSplit&, const ColumnSplit&) = default;
};

inline constexpr const char* kLayoutSettingsType = "QuarvelLayout";
inline constexpr float kMinimumUpperShare = 0.1f;
inline constexpr float kMaximumUpperShare = 0.9f;

// "Column=<pixels>" and "UpperShare=<fraction>"; values that are no finite number are ignored, others are brought
// into their ranges.
void ReadColumnSplitLine(std::string_view line, ColumnSplit& split);
std::string WriteColumnSplit(const ColumnSplit& split);

// Which panes hold an open panel; a pane with nothing open gives its height to the other.
struct ColumnPanes {
  bool upper = false;
  bool lower = false;
};

struct DockLayout {
  application::ViewportRect tool_bar;
  application::ViewportRect status_bar;
  // Present only while an open panel is in them.
  std::optional<application::ViewportRect> upper_pane;
  std::optional<application::ViewportRect> lower_pane;
  application::ViewportRect viewport;
};

// The split's width, kept between 0.2 and 0.4 of the window's width.
float RightColumnWidth(float width, float column_width = kDefaultColumnWidth);
// The bars' heights and the split's column width are design sizes, laid out at the content scale `scale`.
DockLayout ComputeDockLayout(float width, float height, float menu_bar_height, ColumnPanes panes,
                             const ColumnSplit& split = {}, float scale = 1.0f);

}  // namespace gui::detail
