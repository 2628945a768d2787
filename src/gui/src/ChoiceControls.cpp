// Controls the user picks with: checkbox, switch, radio buttons, searchable dropdown, colours, materials, tree.
#include "gui/ChoiceControls.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "application/presentation/ModelLists.h"
#include "detail/ChoiceFilter.h"
#include "gui/FormLayout.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

constexpr std::string_view kEmptySwatchLabel = "—";

// The search text of the one dropdown list open at a time.
std::string& SearchText() {
  // Shared by all dropdowns. SearchableCombo clears it when a searchable list appears, so until
  // then it may still hold the text typed into another list.
  static std::string text;
  return text;
}

// Passes on the current style alpha, so parts drawn by hand fade together with Dear ImGui's own
// widgets.
ImU32 WithGlobalAlpha(theme::Role role) {
  return theme::GetColorU32(role, ImGui::GetStyle().Alpha);
}

// The visible part of a label: the text before "##".
std::string_view VisibleText(std::string_view label) {
  // "Snap##2" gives "Snap" and "##2" gives an empty text. Without "##", find returns npos and
  // substr keeps the whole label.
  if (label.size() < 2) return label;
  return label.substr(0, label.find("##"));
}

// Ignores case byte by byte, so "box" is found in "Bounding Box". The cast to unsigned char is
// needed because tolower is undefined for negative values, which UTF-8 bytes can be as char. An
// empty search matches everything.
bool Contains(std::string_view text, std::string_view search) {
  const auto lowered = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return search.empty() || !std::ranges::search(text, search, {}, lowered, lowered).empty();
}

// An index outside the options, such as -1 for no choice, gives an empty text instead of reading
// out of range.
std::string OptionText(std::span<const std::string_view> options, int index) {
  if (index < 0 || static_cast<size_t>(index) >= options.size()) return {};
  return std::string(options[static_cast<size_t>(index)]);
}

// The result may point into the item, so it is valid only as long as the item is.
std::string_view SwatchLabel(const SwatchItem& item) {
  return item.label.empty() ? kEmptySwatchLabel : std::string_view(item.label);
}

// Draws one level and calls itself for the children of open nodes. All levels write to the same
// selected id, and a change at any depth is passed up through the result.
bool TreeLevel(std::span<const TreeSelectItem> items, std::string& selected) {
  bool changed = false;
  for (const TreeSelectItem& item : items) {
    ImGuiTreeNodeFlags flags =
        ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_SpanAvailWidth;
    const bool leaf = item.children.empty();
    // With NoTreePushOnOpen a leaf opens no ID scope, which is why TreePop below runs for open
    // nodes with children only. Changing one without the other unbalances the ID stack.
    if (leaf) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    const bool is_selected = item.id == selected;
    if (is_selected) flags |= ImGuiTreeNodeFlags_Selected;
    // ImGuiCond_Once applies the wish to start open a single time, so a node the user closes
    // afterwards stays closed.
    if (item.open) ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    // The item's id is the ImGui ID, so siblings need different ids, while labels may repeat. The
    // "%s" keeps percent signs in a label from being read as a format.
    const bool open = ImGui::TreeNodeEx(item.id.c_str(), flags, "%s", item.label.c_str());
    if (is_selected) {
      const ImVec2 min = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddRectFilled(min, {min.x + 2, ImGui::GetItemRectMax().y},
                                                theme::GetColorU32(theme::Role::kTextStrong));
    }
    // A click that opens or closes the node does not select it, and a click on the selected node
    // is not reported as a change.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen() && !is_selected) {
      selected = item.id;
      changed = true;
    }
    if (open && !leaf) {
      changed |= TreeLevel(item.children, selected);
      ImGui::TreePop();
    }
  }
  return changed;
}

}  // namespace

namespace detail {

std::vector<int> FilterOptions(std::span<const std::string_view> options, std::string_view search) {
  // Short lists ignore the search text. SearchableCombo relies on this: it passes the shared text
  // even for a list without a search field, where a leftover from another list would otherwise
  // hide options.
  const bool filtering = options.size() >= kSearchableOptionCount && !search.empty();
  std::vector<int> kept;
  for (size_t index = 0; index < options.size(); ++index) {
    // Keeps the original indices in their original order, so the caller can map a visible row back
    // to its option.
    if (!filtering || Contains(options[index], search)) kept.push_back(static_cast<int>(index));
  }
  return kept;
}

}  // namespace detail

std::string ColorCode(const std::array<float, 4>& color) {
  // Clamping keeps each channel to two hex digits, and lround rounds to the nearest step: {1, 0.5,
  // 0} gives 255, 128 and 0, shown as #FF8000. Alpha is left out.
  const auto byte = [](float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); };
  return fmt::format("#{:02X}{:02X}{:02X}", byte(color[0]), byte(color[1]), byte(color[2]));
}

bool CheckboxField(std::string_view label, bool& value) {
  BeginValueOnlyControl(label);
  // Only the visible text is drawn; the "##control" suffix gives the checkbox an ID even when that
  // text is empty. The PopID below closes the scope opened by BeginValueOnlyControl.
  const std::string shown = fmt::format("{}##control", VisibleText(label));
  const bool toggled = ImGui::Checkbox(shown.c_str(), &value);
  ImGui::PopID();
  return toggled;
}

bool ToggleSwitch(std::string_view label, bool& value) {
  BeginValueOnlyControl(label);
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string_view visible = VisibleText(label);
  const float height = ImGui::GetFrameHeight();
  // The switch scales with the frame height: at 20 the track is 14 high and 25 wide, which leaves
  // a knob of radius 5.
  const float track = std::round(0.7f * height);
  const float width = std::round(1.8f * track);
  float total = width;
  if (!visible.empty()) {
    total += style.ItemInnerSpacing.x + ImGui::CalcTextSize(visible.data(), visible.data() + visible.size()).x;
  }
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  // The button covers the text as well as the track, so a click on the label flips the switch too.
  const bool clicked = ImGui::InvisibleButton("##control", {total, height});
  // Flipped before drawing, so the track and knob show the new state in the same frame.
  if (clicked) value = !value;
  const bool hovered = ImGui::IsItemHovered();

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 track_min{corner.x, corner.y + (height - track) / 2};
  const ImVec2 track_max{corner.x + width, track_min.y + track};
  const theme::Role track_role = value ? (hovered ? theme::Role::kAccentStrong : theme::Role::kAccent)
                                       : (hovered ? theme::Role::kControlHovered : theme::Role::kControl);
  draw.AddRectFilled(track_min, track_max, WithGlobalAlpha(track_role), track / 2);
  const float knob_x = value ? track_max.x - track / 2 : track_min.x + track / 2;
  draw.AddCircleFilled({knob_x, track_min.y + track / 2}, track / 2 - 2,
                       WithGlobalAlpha(value ? theme::Role::kOnAccent : theme::Role::kTextMuted));
  if (!visible.empty()) {
    draw.AddText({track_max.x + style.ItemInnerSpacing.x, corner.y + style.FramePadding.y},
                 ImGui::GetColorU32(ImGuiCol_Text), visible.data(), visible.data() + visible.size());
  }
  ImGui::PopID();
  return clicked;
}

// A chosen index outside the options leaves all buttons off until the user picks one. Picking the
// active option again returns false.
bool RadioChoice(std::string_view label, int& chosen, std::span<const std::string_view> options) {
  BeginLabeledControl(label, true);
  bool changed = false;
  for (size_t index = 0; index < options.size(); ++index) {
    if (index > 0) ImGui::SameLine();
    // The index forms the ID, so two options with the same text remain separate buttons.
    ImGui::PushID(static_cast<int>(index));
    const std::string text(options[index]);
    const bool active = static_cast<int>(index) == chosen;
    if (ImGui::RadioButton(text.c_str(), active) && !active) {
      chosen = static_cast<int>(index);
      changed = true;
    }
    ImGui::PopID();
  }
  ImGui::PopID();
  return changed;
}

bool SearchableCombo(std::string_view label, int& chosen, std::span<const std::string_view> options) {
  BeginLabeledControl(label, true);
  const std::string preview = OptionText(options, chosen);
  // EndCombo may only follow a BeginCombo that returned true, so a closed dropdown leaves here,
  // after closing the ID scope itself.
  if (!ImGui::BeginCombo("##control", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
    ImGui::PopID();
    return false;
  }
  const bool searchable = options.size() >= detail::kSearchableOptionCount;
  const bool appearing = ImGui::IsWindowAppearing();
  if (searchable) {
    // Only in the first frame of the opened list: the old search is dropped and the keyboard goes
    // to the next widget, the search field. Doing this in later frames would wipe what the user
    // types.
    if (appearing) {
      SearchText().clear();
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##search", "Search", &SearchText());
  }
  const std::vector<int> kept = detail::FilterOptions(options, SearchText());
  if (kept.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    ImGui::TextWrapped("No matches");
    ImGui::PopStyleColor();
  }
  if (searchable) {
    const float rows = static_cast<float>(std::min(kept.size(), detail::kSearchableVisibleRows));
    ImGui::BeginChild("##choices", {-FLT_MIN, rows * ImGui::GetTextLineHeightWithSpacing()});
  }
  bool changed = false;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(kept.size()));
  // The clipper submits only rows in view. Forcing the chosen row in lets the focus and scroll
  // calls below reach it even far down the list. This has to come before the first Step().
  if (const auto found = std::ranges::find(kept, chosen); found != kept.end()) {
    const int position = static_cast<int>(found - kept.begin());
    clipper.ForceDisplayRangeByIndices(position, position + 1);
  }
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      // Rows count the filtered list. With options 4 and 9 kept, row 1 is option 9, and that is
      // what chosen receives. The ID also uses the option index, so it stays the same while the
      // filter changes.
      const int index = kept[static_cast<size_t>(row)];
      ImGui::PushID(index);
      const bool is_chosen = index == chosen;
      const std::string text(options[static_cast<size_t>(index)]);
      if (ImGui::Selectable(text.c_str(), is_chosen) && !is_chosen) {
        chosen = index;
        changed = true;
      }
      if (is_chosen) {
        ImGui::SetItemDefaultFocus();
        if (appearing) ImGui::SetScrollHereY(0.5f);
      }
      ImGui::PopID();
    }
  }
  // EndChild has to match BeginChild whatever that returned, so it depends on the same condition
  // as the call above.
  if (searchable) ImGui::EndChild();
  ImGui::EndCombo();
  ImGui::PopID();
  return changed;
}

bool ColorField(std::string_view label, std::array<float, 4>& color, bool with_alpha) {
  BeginLabeledControl(label, true);
  // The picker works on a copy. Without alpha only three channels are copied back, so the caller's
  // alpha keeps its value.
  std::array<float, 4> edited = color;
  ImGuiColorEditFlags flags = ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_NoInputs;
  flags |=
      with_alpha ? ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf : ImGuiColorEditFlags_NoAlpha;
  const bool changed = ImGui::ColorEdit4("##control", edited.data(), flags);
  if (changed) {
    std::copy_n(edited.begin(), with_alpha ? 4 : 3, color.begin());
  }
  // The code beside the swatch must not become the item that tooltips and hover tests after the field see.
  const ImGuiLastItemData swatch = GImGui->LastItemData;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // Built after the copy back, so the code already shows the colour edited in this frame.
  const std::string code = ColorCode(color);
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
  ImGui::TextUnformatted(code.c_str());
  ImGui::PopStyleColor();
  GImGui->LastItemData = swatch;
  ImGui::PopID();
  return changed;
}

// Takes screen coordinates and only paints. It reserves no layout space, so the callers do that
// with a Dummy or a Selectable.
void DrawSwatch(ImVec2 top_left, float side, const std::array<float, 4>& color) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 bottom_right{top_left.x + side, top_left.y + side};
  draw.AddRectFilled(top_left, bottom_right, ImGui::GetColorU32({color[0], color[1], color[2], color[3]}), 2.0f);
  draw.AddRect(top_left, bottom_right, theme::GetColorU32(theme::Role::kBorderQuiet), 2.0f, 0, 1.0f);
}

bool SwatchChoice(std::string_view label, int& chosen, std::span<const SwatchItem> items) {
  BeginLabeledControl(label, true);
  const float height = ImGui::GetFrameHeight();
  const bool valid = chosen >= 0 && static_cast<size_t>(chosen) < items.size();
  if (valid) DrawSwatch(ImGui::GetCursorScreenPos(), height, items[static_cast<size_t>(chosen)].color);
  // Reserved even when nothing valid is chosen, so the dropdown does not shift sideways once a
  // swatch appears.
  ImGui::Dummy({height, height});
  ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::SetNextItemWidth(-FLT_MIN);
  const std::string preview = valid ? std::string(SwatchLabel(items[static_cast<size_t>(chosen)])) : std::string();
  bool changed = false;
  if (ImGui::BeginCombo("##control", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
    const float font = ImGui::GetFontSize();
    for (size_t index = 0; index < items.size(); ++index) {
      ImGui::PushID(static_cast<int>(index));
      const bool is_chosen = static_cast<int>(index) == chosen;
      // Read before the Selectable moves the cursor on. The swatch and text are painted over the
      // row afterwards, so its highlight lies behind them.
      const ImVec2 row = ImGui::GetCursorScreenPos();
      if (ImGui::Selectable("##choice", is_chosen, 0, {0, font}) && !is_chosen) {
        chosen = static_cast<int>(index);
        changed = true;
      }
      if (is_chosen) ImGui::SetItemDefaultFocus();
      DrawSwatch(row, font, items[index].color);
      const std::string_view text = SwatchLabel(items[index]);
      ImGui::GetWindowDrawList()->AddText({row.x + font + ImGui::GetStyle().ItemInnerSpacing.x, row.y},
                                          ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
  return changed;
}

bool MaterialField(std::string_view label, std::optional<application::MaterialId>& material,
                   std::span<const application::MaterialPresentation> rows) {
  std::vector<SwatchItem> items;
  items.reserve(rows.size() + 1);
  // Row 0 stands for no material, which shifts each entry of rows by one: rows[2] is shown as row
  // 3.
  items.push_back({.label = "Default Material", .color = {1, 1, 1, 1}});
  // A material that is not in rows also shows as row 0, but the caller's value is left alone until
  // the user picks a different row.
  int chosen = 0;
  for (size_t index = 0; index < rows.size(); ++index) {
    const model::Color& color = rows[index].color;
    items.push_back({.label = rows[index].name, .color = {color.red, color.green, color.blue, color.alpha}});
    if (material && rows[index].id == *material) chosen = static_cast<int>(index) + 1;
  }
  if (!SwatchChoice(label, chosen, items)) return false;
  if (chosen == 0) {
    material.reset();
  } else {
    // Undoes the shift: row 3 takes the id of rows[2].
    material = rows[static_cast<size_t>(chosen) - 1].id;
  }
  return true;
}

// The label serves only as an ID scope and is not drawn, so two trees with the same item ids can
// share a window. A selected id that is in no open branch is simply not highlighted.
bool TreeSelect(std::string_view label, std::span<const TreeSelectItem> items, std::string& selected) {
  ImGui::PushID(label.data(), label.data() + label.size());
  const bool changed = TreeLevel(items, selected);
  ImGui::PopID();
  return changed;
}

}  // namespace gui
