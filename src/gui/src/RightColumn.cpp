// The right column: two panes of panel tabs beside the 3D view and the splitters kept in the state file.
#include "detail/RightColumn.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "detail/SettingsHandlers.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// The grip of a splitter, centred on the line it moves.
constexpr float kSplitterGrip = 6.0f;
// Position and size are set anew for each frame from the layout, so ImGui must neither save them
// nor let the user move the window. Without the last flag a click in a pane would raise it above
// the grips.
constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

bool AnyOpen(std::span<const ColumnPanel> panels) {
  return std::ranges::any_of(panels, [](const ColumnPanel& panel) { return *panel.open; });
}

// Layout rectangles start at the main viewport's corner, while ImGui wants screen positions, so
// the viewport's origin is added.
void PlaceNextWindow(const application::ViewportRect& rect) {
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  ImGui::SetNextWindowPos({origin.x + rect.x, origin.y + rect.y});
  ImGui::SetNextWindowSize({rect.width, rect.height});
}

// A grip overlaps the edge of its pane, so it must lie in front of both panes or the press lands in the pane.
void KeepInFrontOfPanes(ImGuiWindow* grip) {
  for (const char* pane : {"##UpperPane", "##LowerPane"}) {
    ImGuiWindow* window = ImGui::FindWindowByName(pane);
    if (window != nullptr && ImGui::FindWindowDisplayIndex(window) > ImGui::FindWindowDisplayIndex(grip)) {
      ImGui::BringWindowToDisplayFront(grip);
      return;
    }
  }
}

}  // namespace

// The installed callbacks hold this object's address and must not outlive it.
RightColumn::~RightColumn() {
  RemoveSettingsHandler(this);
}

void RightColumn::InstallIniHandler() {
  InstallSettingsHandler(
      kLayoutSettingsType, this,
      [this](std::string_view line) {
        ReadColumnSplitLine(line, split_);
        // A split just read from the file counts as saved, so loading it does not trigger a write
        // in the next Draw.
        saved_ = split_;
      },
      [this] { return WriteColumnSplit(split_); });
}

// Leaves saved_ alone, so the next Draw notices the difference and has the defaults written.
void RightColumn::Reset() {
  split_ = {};
}

ColumnPanes RightColumn::OpenPanes(std::span<const ColumnPanel> upper, std::span<const ColumnPanel> lower) {
  return {.upper = AnyOpen(upper), .lower = AnyOpen(lower)};
}

// Panes come first, because the grips look up the pane windows to get in front of them. The open
// flags are recorded last, because DrawPane compares them with those of the previous frame.
void RightColumn::Draw(const DockLayout& layout, std::span<const ColumnPanel> upper,
                       std::span<const ColumnPanel> lower) {
  if (layout.upper_pane) DrawPane("##UpperPane", *layout.upper_pane, upper);
  if (layout.lower_pane) DrawPane("##LowerPane", *layout.lower_pane, lower);
  if (layout.upper_pane || layout.lower_pane) DrawSplitter(ColumnSplitter::kColumnEdge, layout);
  if (layout.upper_pane && layout.lower_pane) DrawSplitter(ColumnSplitter::kBetweenPanes, layout);
  for (const std::span<const ColumnPanel> panels : {upper, lower}) {
    for (const ColumnPanel& panel : panels) was_open_[panel.open] = *panel.open;
  }
  // Catches changes from dragging, double-clicking and Reset in one place.
  if (split_ != saved_) {
    saved_ = split_;
    ImGui::MarkIniSettingsDirty();
  }
}

// Also brings a panel that is already open to the front: forgetting that it was open makes
// DrawPane select its tab.
void RightColumn::Show(bool& open) {
  open = true;
  was_open_[&open] = false;
}

void RightColumn::DrawPane(const char* name, const application::ViewportRect& rect,
                           std::span<const ColumnPanel> panels) {
  PlaceNextWindow(rect);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  const bool shown = ImGui::Begin(name, nullptr, kFixedWindow);
  ImGui::PopStyleVar();
  if (shown && ImGui::BeginTabBar("##Tabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
    for (const ColumnPanel& panel : panels) {
      if (!*panel.open) continue;
      const auto seen = was_open_.find(panel.open);
      // A panel never seen before counts as newly open. The selection is forced for that frame
      // alone; forcing it longer would stop the user from switching tabs.
      const bool newly_open = seen == was_open_.end() || !seen->second;
      const ImGuiTabItemFlags flags = newly_open ? ImGuiTabItemFlags_SetSelected : 0;
      // ImGui clears the open flag here when the tab's close button is pressed. A false result
      // means the tab is not in front, and then EndTabItem must not be called.
      if (!ImGui::BeginTabItem(panel.title, panel.open, flags)) continue;
      ImGui::BeginChild("##Content");
      panel.draw();
      ImGui::EndChild();
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

void RightColumn::DrawSplitter(ColumnSplitter splitter, const DockLayout& layout) {
  const bool edge = splitter == ColumnSplitter::kColumnEdge;
  // With the upper pane closed, the column starts at the lower one.
  const application::ViewportRect& top = layout.upper_pane ? *layout.upper_pane : *layout.lower_pane;
  const float column_height = layout.viewport.height;
  application::ViewportRect grip;
  if (edge) {
    // Half the grip lies on each side of the line. At scale 1 a column starting at x 1000 gets a
    // grip from 997 to 1003.
    grip = {top.x - theme::Scaled(kSplitterGrip) / 2, top.y, theme::Scaled(kSplitterGrip), column_height};
  } else {
    grip = {top.x, layout.lower_pane->y - theme::Scaled(kSplitterGrip) / 2, top.width, theme::Scaled(kSplitterGrip)};
  }
  PlaceNextWindow(grip);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  // ImGui's default minimum window size is larger than the grip and would widen it over the panes.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
  ImGui::Begin(edge ? "##ColumnSplitter" : "##PaneSplitter", nullptr,
               kFixedWindow | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleVar(2);
  KeepInFrontOfPanes(ImGui::GetCurrentWindow());
  ImGui::InvisibleButton("##grip", {grip.width, grip.height});
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  // Tested before dragging, so that a small movement during the second click does not undo the
  // reset.
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    if (edge) {
      split_.columnWidth = kDefaultColumnWidth;
    } else {
      split_.upperShare = kDefaultUpperShare;
    }
  } else if (ImGui::IsItemActive() && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) {
    if (edge) {
      const float width = ImGui::GetMainViewport()->Size.x;
      // Kept within what the layout shows, so that a drag past the limit does not have to come back first; kept as
      // a design size, so that the column keeps its share of the interface at another scale.
      const float wanted = width - (io.MousePos.x - origin.x);
      // In a 1600 wide window the mouse at 1240 asks for 360. If the layout allows that, a scale
      // of 1.5 stores 240.
      split_.columnWidth = RightColumnWidth(width, std::max(wanted, 1.0f)) / theme::ContentScale();
    } else {
      // With the column starting at 100 and 600 high, the mouse at 400 gives 0.5. The clamp keeps
      // either pane from being dragged shut.
      const float share = (io.MousePos.y - origin.y - top.y) / std::max(column_height, 1.0f);
      split_.upperShare = std::clamp(share, kMinimumUpperShare, kMaximumUpperShare);
    }
  }
  // A drag can run ahead of the grip, so the highlight also depends on the item being active.
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(
        ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
        ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_SeparatorActive : ImGuiCol_SeparatorHovered));
  }
  ImGui::End();
}

}  // namespace gui::detail
