// Drawing over the 3D view: the session's screen labels, the hover tip and the automation pointer.
#include "detail/ViewOverlays.h"

#include <imgui_internal.h>

#include <algorithm>

#include "application/presentation/PresentationState.h"

namespace gui::detail {
namespace {

constexpr float kTipOffsetX = 14.0f;
constexpr float kTipOffsetY = 18.0f;
constexpr float kTipMargin = 4.0f;
constexpr ImGuiWindowFlags kHoverTipFlags = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration |
                                            ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                            ImGuiWindowFlags_NoNav;

// The lower bound wins for a tip larger than the display.
float PlaceTip(float wanted, float extent, float limit) {
  return std::max(std::min(wanted, limit - extent - kTipMargin), kTipMargin);
}

}  // namespace

ImU32 ScreenLabelColor(const model::Color& color) {
  auto channel = [](float value) { return static_cast<ImU32>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
  return channel(color.red) | (channel(color.green) << 8) | (channel(color.blue) << 16) | (channel(color.alpha) << 24);
}

void DrawScreenLabels(const application::PresentationState& presentation) {
  ImDrawList& draw_list = *ImGui::GetForegroundDrawList();
  for (const application::ScreenLabel& label : presentation.screen_labels) {
    draw_list.AddText({label.anchor.x, label.anchor.y}, ScreenLabelColor(label.color), label.text.c_str());
  }
}

ImVec2 HoverTipPosition(ImVec2 anchor, ImVec2 size, ImVec2 display) {
  return {PlaceTip(anchor.x + kTipOffsetX, size.x, display.x), PlaceTip(anchor.y + kTipOffsetY, size.y, display.y)};
}

void DrawHoverTip(const application::PresentationState& presentation) {
  // The tool's tip belongs to the 3D view: over a bar or a window the pointer shows that item's own tooltip.
  if (presentation.tooltip.empty() || ImGui::GetIO().WantCaptureMouse) return;
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  const ImVec2 text = ImGui::CalcTextSize(presentation.tooltip.c_str());
  ImGui::SetNextWindowPos(HoverTipPosition({presentation.tooltip_position.x, presentation.tooltip_position.y},
                                           {text.x + 2 * padding.x, text.y + 2 * padding.y},
                                           ImGui::GetIO().DisplaySize));
  // A window of its own: Dear ImGui's one tooltip window would merge this text with an item's tooltip.
  ImGui::Begin(kHoverTipWindow, nullptr, kHoverTipFlags);
  ImGui::TextUnformatted(presentation.tooltip.c_str());
  ImGui::End();
}

void DrawAutomationPointer(float x, float y) {
  ImGui::RenderMouseCursor(ImGui::GetForegroundDrawList(), {x, y}, 1.0f, ImGuiMouseCursor_Arrow, IM_COL32_WHITE,
                           IM_COL32_BLACK, IM_COL32(0, 0, 0, 0x30));
}

}  // namespace gui::detail
