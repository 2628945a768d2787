// The main window's fixed rectangles, and reading and writing where the user put the column's splitters.
#include "detail/DockLayout.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gui::detail {
namespace {

// Wider than any screen, so that a stored width never grows into something absurd; the 0.4 limit rules anyway.
constexpr float kLargestColumnWidth = 16384.0f;
constexpr float kSmallestColumnWidth = 1.0f;

// Accepts a number only if it fills the whole text: "300" reads, "300px" and "" do not. from_chars
// also parses "inf" and "nan", hence the finite test.
std::optional<float> ReadFloat(std::string_view text) {
  float value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Lines without '=', unknown names and unreadable numbers leave split as it was. Values out of
// range are clamped: "Column=0" becomes 1.
void ReadColumnSplitLine(std::string_view line, ColumnSplit& split) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = line.substr(0, equals);
  const std::optional<float> value = ReadFloat(line.substr(equals + 1));
  if (!value) return;
  if (name == "Column") {
    split.columnWidth = std::clamp(*value, kSmallestColumnWidth, kLargestColumnWidth);
  } else if (name == "UpperShare") {
    split.upperShare = std::clamp(*value, kMinimumUpperShare, kMaximumUpperShare);
  }
}

// Writes the names that ReadColumnSplitLine recognises.
std::string WriteColumnSplit(const ColumnSplit& split) {
  return fmt::format("[{}][State]\nColumn={}\nUpperShare={}\n\n", kLayoutSettingsType, split.columnWidth,
                     split.upperShare);
}

float RightColumnWidth(float width, float column_width) {
  if (width <= 0.0f) return 0.0f;
  // Keeps the column between a fifth and two fifths of the window: 300 of 1000 stays 300, while
  // 300 of 600 is cut to 240. The check above prevents a division by zero.
  return std::clamp(column_width / width, 0.2f, 0.4f) * width;
}

// scale applies to the bar heights and the stored column width; menu_bar_height is used as given.
DockLayout ComputeDockLayout(float width, float height, float menu_bar_height, ColumnPanes panes,
                             const ColumnSplit& split, float scale) {
  DockLayout layout;
  const float tool_bar_height = kToolBarHeight * scale;
  const float status_bar_height = kStatusBarHeight * scale;
  layout.tool_bar = {0, menu_bar_height, width, tool_bar_height};
  const float top = menu_bar_height + tool_bar_height;
  const float dock_height = std::max(height - top - status_bar_height, 1.0f);
  layout.status_bar = {0, std::max(height - status_bar_height, 0.0f), width, status_bar_height};
  float column = 0.0f;
  if (panes.upper || panes.lower) {
    column = RightColumnWidth(width, split.columnWidth * scale);
    // A lone pane takes the full height, whatever the stored share.
    const float share = panes.upper && panes.lower ? split.upperShare : (panes.upper ? 1.0f : 0.0f);
    const float upper_height = dock_height * share;
    if (panes.upper) layout.upper_pane = application::ViewportRect{width - column, top, column, upper_height};
    // The lower pane gets what the upper one leaves, so together they fill dock_height.
    if (panes.lower) {
      layout.lower_pane =
          application::ViewportRect{width - column, top + upper_height, column, dock_height - upper_height};
    }
  }
  // Without panes column is still 0, and the viewport spans the full width.
  layout.viewport = {0, top, width - column, dock_height};
  return layout;
}

}  // namespace gui::detail
