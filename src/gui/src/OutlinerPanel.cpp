// The Outliner panel: the tree of groups and components, its rows selecting, entering, hiding and showing.
#include "detail/OutlinerPanel.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "detail/ChordInput.h"
#include "gui/IconAtlas.h"
#include "gui/InterfaceIcons.h"
#include "gui/theme/Theme.h"
#include "tools/Selection.h"

namespace gui::detail {
namespace {

// The accent bar at the left of a selected row, in design pixels.
constexpr float kSelectedBarWidth = 2.0f;

// The key that selects the focused row is its own: taken, it runs nothing else.
bool TakeActivationKey() {
  return TakeKeyPress(ImGui::GetKeyIndex(ImGuiKey_Space)) || TakeKeyPress(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
         TakeKeyPress(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
}

// Serves as the row's ImGui ID. The separator keeps keys apart that would otherwise read the same,
// such as 1/23 and 12/3.
std::string KeyText(const application::OutlinerRowKey& key) {
  return fmt::format("{}", fmt::join(key, "/"));
}

// The row's marks drawn over it: the container icon, the muted suffix and the selection's accent bar.
void DrawRowMarks(const application::OutlinerRow& row, const std::string& text) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font = ImGui::GetFontSize();
  // These are the bounds of the last item, so the tree node must be the item submitted just before
  // this call.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // The tree node's arrow takes up one font size and the padding on both sides; the icon goes
  // right after it, onto the blanks that start the text.
  const float label_x = min.x + font + 2.0f * style.FramePadding.x;
  const float text_y = min.y + style.FramePadding.y;
  const ImU32 muted = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  if (!row.suffix.empty()) {
    draw.AddText({label_x + ImGui::CalcTextSize(text.c_str()).x + theme::Scaled(8.0f), text_y}, muted,
                 row.suffix.c_str());
  }
  DrawInterfaceIcon(row.group ? InterfaceIcon::kGroup : InterfaceIcon::kComponent, {label_x, text_y}, font, muted);
  if (row.selected) {
    draw.AddRectFilled(min, {min.x + theme::Scaled(kSelectedBarWidth), max.y},
                       theme::GetColorU32(theme::Role::kTextStrong));
  }
}

}  // namespace

// The action keeps a reference to the flag, which has to outlive the menu entry.
MenuEntry ImOutliner::GetMenuEntry(bool& open) {
  return MakeCheckedMenuEntry(kOutlinerTitle, open, true, [&open] { open = !open; });
}

// Tells whether the rows must be flattened again, and brings the open rows up to date first. The
// selection is dereferenced, so the caller has to rule out null.
bool ImOutliner::Follow(const application::OutlinerState& state, const ShownModel& model) {
  bool rebuild = !rows_valid_ || model.revision != shown_revision_ || state.selection != shown_selection_;
  if (model.serial != shown_model_serial_) {
    // Another model starts with every row closed.
    open_rows_.clear();
    // With no context remembered, the block below runs for the new model even if its selection
    // looks the same as the old one.
    shown_context_.reset();
    rebuild = true;
  }
  const tools::Selection& selection = *state.selection;
  // Compares contents, where the check above compares the selection pointer. A new selection
  // object with equal contents rebuilds the rows but neither scrolls nor reopens rows the user has
  // closed.
  if (!shown_context_ || *shown_context_ != selection.GetContext() || shown_elements_ != selection.GetElements()) {
    for (application::OutlinerRowKey& key : application::RowsAlongContext(selection)) open_rows_.insert(std::move(key));
    // Only noted here; DrawRows scrolls to it once the rows are rebuilt.
    reveal_ = application::RevealedRow(selection);
    shown_context_ = selection.GetContext();
    shown_elements_ = selection.GetElements();
    rebuild = true;
  }
  shown_model_serial_ = model.serial;
  shown_revision_ = model.revision;
  shown_selection_ = state.selection;
  return rebuild;
}

void ImOutliner::DrawContent(const application::OutlinerState& state, const std::string& context_label,
                             const ShownModel& model, std::vector<application::Action>& actions) {
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "Editing context");
  ImGui::PushFont(theme::Font(theme::FontFace::kBold, 16.0f));
  ImGui::TextWrapped("%s", context_label.c_str());
  ImGui::PopFont();
  ImGui::Spacing();
  ImGui::Separator();

  ImGui::BeginChild("Hierarchy", {0.0f, 0.0f}, false);
  const bool ready = state.root_path && state.root_path->IsValid() && state.selection != nullptr;
  const bool interactive = ready && state.editable && !model.loading;
  // The model's serial is part of each row's ID, so ImGui state such as the keyboard focus does
  // not pass to a row with the same key in another model.
  ImGui::PushID(fmt::format("{}", model.serial).c_str());
  if (!ready || !application::HasContainers(*state.root_path)) {
    ImGui::PushTextWrapPos(0.0f);
    DrawIconSectionHeader(InterfaceIcon::kModel, "Organize your model",
                          "Groups and components appear here. Select geometry and make a group to get started.");
    ImGui::PopTextWrapPos();
  } else {
    // Follow has to come first, since flattening reads the open rows it may have just extended,
    // and DropGoneFocus then searches the new rows.
    if (Follow(state, model)) {
      rows_ = application::FlattenOutliner(*state.root_path, *state.selection, open_rows_);
      rows_valid_ = true;
      DropGoneFocus();
    }
    ImGui::BeginDisabled(!interactive);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Pushed before DrawRows, which works out its row height from these values.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {style.FramePadding.x, theme::Scaled(3.0f)});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {style.ItemSpacing.x, theme::Scaled(1.0f)});
    DrawRows(interactive, actions);
    ImGui::PopStyleVar(2);
    ImGui::EndDisabled();
  }
  const ImGuiIO& io = ImGui::GetIO();
  // A press on a window's empty space makes the window's own grip active: that does not block this check. Only this
  // frame's hovered item counts: the row the pointer left on its way to the empty space must not hold the click.
  if (interactive && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && GImGui->HoveredId == 0 &&
      ImGui::IsMouseClicked(0) && !io.KeyCtrl && !io.KeyShift && !io.KeySuper) {
    actions.emplace_back(application::ClearSelectionAction{});
  }
  ImGui::PopID();
  ImGui::EndChild();
}

// When the focused row is gone from the list, keyboard focus would stay on an ID that is no longer
// drawn. It is released only if it still rests on that row, so focus that has moved elsewhere is
// left alone. This must run inside the child window that holds the rows.
void ImOutliner::DropGoneFocus() {
  if (!focused_key_ || std::ranges::find(rows_, *focused_key_, &application::OutlinerRow::key) != rows_.end()) return;
  focused_key_.reset();
  ImGuiContext& context = *ImGui::GetCurrentContext();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (context.NavWindow == window && context.NavId == focused_id_) {
    ImGui::SetNavID(0, ImGuiNavLayer_Main, 0, ImRect());
  }
  // The window also remembers its last focused item and would return to the missing row when
  // focused again.
  if (window->NavLastIds[ImGuiNavLayer_Main] == focused_id_) window->NavLastIds[ImGuiNavLayer_Main] = 0;
}

void ImOutliner::DrawRows(bool interactive, std::vector<application::Action>& actions) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font = ImGui::GetFontSize();
  // The clipper and the scrolling below both place rows by this height, so every row must take up
  // exactly one frame and one spacing.
  const float row_height = ImGui::GetFrameHeight() + style.ItemSpacing.y;
  // Blanks in front of the label leave room for the container icon.
  const std::string blanks(static_cast<size_t>(std::ceil((font + theme::Scaled(6.0f)) / ImGui::CalcTextSize(" ").x)),
                           ' ');
  if (reveal_) {
    const auto found = std::ranges::find(rows_, *reveal_, &application::OutlinerRow::key);
    if (found != rows_.end()) {
      const float top = static_cast<float>(found - rows_.begin()) * row_height;
      const float shown = ImGui::GetWindowHeight();
      // A row already fully in sight does not scroll. Otherwise it is centered: a top of 1000 in a
      // window of 300 with rows of 23 scrolls to 1000 - 277 / 2 = 861.5.
      if (top < ImGui::GetScrollY() || top + row_height > ImGui::GetScrollY() + shown) {
        ImGui::SetScrollY(std::max(0.0f, top - (shown - row_height) / 2.0f));
      }
    }
    // Cleared even if the row was not found, so a later frame does not pull the list away from
    // where the user scrolled.
    reveal_.reset();
  }
  const ImGuiIO& io = ImGui::GetIO();
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(rows_.size()), row_height);
  while (clipper.Step()) {
    for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; ++index) {
      const application::OutlinerRow& row = rows_[static_cast<size_t>(index)];
      ImGui::PushID(KeyText(row.key).c_str());
      const float indent = static_cast<float>(row.depth) * style.IndentSpacing;
      if (indent > 0.0f) ImGui::Indent(indent);

      const ImVec2 eye_at = ImGui::GetCursorScreenPos();
      if (ImGui::InvisibleButton("visibility", {2.0f * style.FramePadding.x + font, ImGui::GetFrameHeight()}) &&
          interactive) {
        // Flips the row's own flag, while the icon follows Shown().
        actions.emplace_back(application::SetHiddenAction{.element = row.path, .hidden = !row.eye.hidden_itself});
      }
      const bool eye_hovered = ImGui::IsItemHovered();
      DrawIcon(*ImGui::GetWindowDrawList(), row.eye.Shown() ? "eye" : "eye-hidden",
               {eye_at.x + style.FramePadding.x, eye_at.y + style.FramePadding.y}, font,
               ImGui::GetColorU32(eye_hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled));
      if (eye_hovered) ImGui::SetTooltip("%s", std::string(application::EyeTooltip(row.eye)).c_str());
      ImGui::SameLine();

      // Only the arrow opens a row, which leaves clicks on the label free for selecting. The rows
      // are a flat list indented by depth, so the node pushes nothing and needs no TreePop.
      ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_FramePadding |
                                 ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_NoTreePushOnOpen;
      if (row.leaf) flags |= ImGuiTreeNodeFlags_Leaf;
      if (row.selected) flags |= ImGuiTreeNodeFlags_Selected;
      const std::string text = blanks + row.label;
      // The panel keeps which rows are open; the tree node only reports a click on its arrow.
      ImGui::SetNextItemOpen(row.open, ImGuiCond_Always);
      const bool now_open = ImGui::TreeNodeEx("row", flags, "%s", text.c_str());
      const bool focused = ImGui::IsItemFocused();
      if (focused) {
        focused_key_ = row.key;
        focused_id_ = ImGui::GetItemID();
      }
      // The focus is tested first, so an unfocused row does not take the key meant for another.
      const bool by_key = focused && TakeActivationKey();
      // The key can also flip the tree node; that flip is ignored, as the key selects.
      const bool toggled = !row.leaf && now_open != row.open && !by_key;
      DrawRowMarks(row, text);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", row.tooltip.c_str());
      if (interactive && (by_key || (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !toggled))) {
        const bool command = io.KeyCtrl || io.KeySuper;
        // The first press of a double click has already selected the row; the second enters it.
        // With a modifier held, both presses select.
        if (!by_key && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !command && !io.KeyShift) {
          actions.emplace_back(application::EnterContextAction{.path = row.path});
        } else {
          // Control or Super adds 1 and Shift adds 2, so both together give 3. The values of
          // OutlinerSelectionMode have to match these sums.
          const int32_t modifiers = (command ? 1 : 0) + (io.KeyShift ? 2 : 0);
          actions.emplace_back(application::SelectOutlinerItemAction{
              .item = row.path, .mode = static_cast<application::OutlinerSelectionMode>(modifiers)});
        }
      }
      if (interactive && ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        const ImVec2 mouse = ImGui::GetMousePos();
        actions.emplace_back(application::OpenOutlinerMenuAction{.item = row.path, .position = {mouse.x, mouse.y}});
      }
      if (toggled) {
        if (now_open) {
          open_rows_.insert(row.key);
        } else {
          open_rows_.erase(row.key);
        }
        // The rows are still being walked here, so they are only marked stale and get rebuilt on
        // the next draw.
        rows_valid_ = false;
      }

      if (indent > 0.0f) ImGui::Unindent(indent);
      ImGui::PopID();
    }
  }
}

}  // namespace gui::detail
