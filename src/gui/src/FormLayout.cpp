// Form layout: the two-column property table, equal-column tables and labels placed by the innermost layout.
#include "gui/FormLayout.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

std::vector<LayoutKind>& LayoutStack() {
  static std::vector<LayoutKind> stack;
  return stack;
}

bool InPropertyTable() {
  const std::vector<LayoutKind>& stack = LayoutStack();
  return !stack.empty() && stack.back() == LayoutKind::kPropertyTable;
}

// The text before the first "##"; a label shorter than two characters shows whole.
std::string_view VisibleLabel(std::string_view label) {
  if (label.size() < 2) return label;
  return label.substr(0, label.find("##"));
}

void PushLabelId(std::string_view label) {
  ImGui::PushID(label.data(), label.data() + label.size());
}

}  // namespace

bool BeginPropertyTable(const char* id, float label_width) {
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingStretchProp)) return false;
  ImGui::TableSetupColumn("Label", ImGuiTableColumnFlags_WidthFixed, theme::Scaled(label_width));
  // A weight of its own: measured from the first frame's contents, a column of fields that fill their cell (and so
  // measure nothing) would get none and draw a few pixels wide.
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch, 1.0f);
  LayoutStack().push_back(LayoutKind::kPropertyTable);
  return true;
}

bool BeginColumns(const char* id, int count) {
  if (!ImGui::BeginTable(id, std::max(count, 1), ImGuiTableFlags_SizingStretchSame)) return false;
  LayoutStack().push_back(LayoutKind::kColumns);
  ImGui::TableNextColumn();
  return true;
}

void NextColumn() {
  ImGui::TableNextColumn();
}

void EndPropertyTable() {
  LayoutStack().pop_back();
  ImGui::EndTable();
}

void BeginLabeledControl(std::string_view label, bool align) {
  const std::string_view visible = VisibleLabel(label);
  PushLabelId(label);
  if (InPropertyTable()) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    if (align) ImGui::AlignTextToFramePadding();
    ToneText(visible, Tone::kMuted);
    ImGui::TableSetColumnIndex(1);
  } else if (!visible.empty()) {
    const float start = ImGui::GetCursorPosX();
    if (align) ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kTextMuted));
    ImGui::TextUnformatted(visible.data(), visible.data() + visible.size());
    ImGui::PopStyleColor();
    // SameLine's offset counts from the column's start, the cursor position from the window's.
    ImGui::SameLine();
    ImGui::SetCursorPosX(start + theme::Scaled(kPropertyLabelWidth) + ImGui::GetStyle().ItemSpacing.x);
  }
  ImGui::SetNextItemWidth(-FLT_MIN);
}

void BeginValueOnlyControl(std::string_view label) {
  PushLabelId(label);
  if (!InPropertyTable()) return;
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(1);
}

void ReadOnlyField(std::string_view label, std::string_view value) {
  BeginLabeledControl(label, false);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  ImGui::PopTextWrapPos();
  ImGui::PopID();
}

void FieldError(std::string_view text) {
  if (InPropertyTable()) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(1);
  }
  ToneText(text, Tone::kError);
}

}  // namespace gui
