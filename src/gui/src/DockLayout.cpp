#include "detail/DockLayout.h"

#include <algorithm>

namespace gui::detail {
namespace {

constexpr float kRightColumnWidth = 340.0f;
// The lower pane's share of the column's height.
constexpr float kLowerPaneShare = 0.56f;

}  // namespace

float RightColumnWidth(float width) {
  if (width <= 0.0f) return 0.0f;
  return std::clamp(kRightColumnWidth / width, 0.2f, 0.4f) * width;
}

DockLayout ComputeDockLayout(float width, float height, float menu_bar_height, bool has_panels) {
  DockLayout layout;
  layout.tool_bar = {0, menu_bar_height, width, kToolBarHeight};
  const float top = menu_bar_height + kToolBarHeight;
  const float dock_height = std::max(height - top - kStatusBarHeight, 1.0f);
  layout.status_bar = {0, std::max(height - kStatusBarHeight, 0.0f), width, kStatusBarHeight};
  float column = 0.0f;
  if (has_panels) {
    column = RightColumnWidth(width);
    const float upper_height = dock_height * (1.0f - kLowerPaneShare);
    layout.upper_pane = application::ViewportRect{width - column, top, column, upper_height};
    layout.lower_pane =
        application::ViewportRect{width - column, top + upper_height, column, dock_height - upper_height};
  }
  layout.viewport = {0, top, width - column, dock_height};
  return layout;
}

}  // namespace gui::detail
