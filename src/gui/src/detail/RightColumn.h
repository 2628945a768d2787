// The right column of panels: two fixed panes of tabs beside the 3D view, the splitter at the column's edge and the
// one between the panes, both kept in the interface state file.
#pragma once

#include <functional>
#include <span>
#include <unordered_map>

#include "detail/DockLayout.h"

namespace gui::detail {

// A panel shown as a tab of a pane while its flag is set; its close button clears the flag.
struct ColumnPanel {
  const char* title;  // the tab's label; the part after "###" is its identity
  bool* open;
  std::function<void()> draw;
};

enum class ColumnSplitter { kNone, kColumnEdge, kBetweenPanes };

class RightColumn {
 public:
  RightColumn() = default;
  RightColumn(const RightColumn&) = delete;
  RightColumn& operator=(const RightColumn&) = delete;
  ~RightColumn();

  // Installs the splitters' section with the current Dear ImGui context, before the state file is read.
  void InstallIniHandler();
  // The splitters back where they start; saved like a drag.
  void Reset();
  [[nodiscard]] const ColumnSplit& Split() const { return split_; }
  // Opens the panel of this flag and selects its tab in the next frame, as if it had just opened.
  void Show(bool& open);

  // Which panes hold an open panel.
  static ColumnPanes OpenPanes(std::span<const ColumnPanel> upper, std::span<const ColumnPanel> lower);
  // Draws the panes the layout holds and the splitters; a panel opened since the last frame gets its tab selected.
  void Draw(const DockLayout& layout, std::span<const ColumnPanel> upper, std::span<const ColumnPanel> lower);

 private:
  void DrawPane(const char* name, const application::ViewportRect& rect, std::span<const ColumnPanel> panels);
  void DrawSplitter(ColumnSplitter splitter, const DockLayout& layout);

  ColumnSplit split_;
  ColumnSplit saved_;
  // Each panel's flag as the last frame saw it.
  std::unordered_map<const bool*, bool> was_open_;
};

}  // namespace gui::detail
