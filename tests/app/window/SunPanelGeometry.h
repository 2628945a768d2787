// Where the Sun panel lays out what the window tests point at, at the interface's content scale.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "gui/theme/Theme.h"

namespace app::window_test {

// The content window of the lower pane's selected tab, the Sun panel's while it shows; null while the pane is empty.
inline const ImGuiWindow* LowerPaneContent() {
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (window->Active && std::string_view(window->Name).starts_with("##LowerPane/##Content")) return window;
  }
  return nullptr;
}

// A point on "Real sun": the mode switch stands right-aligned on the panel's first row, "Real sun" first.
inline ImVec2 RealSunSwitch(const ImGuiWindow& content) {
  const float padding = ImGui::GetStyle().FramePadding.x;
  const float pair = ImGui::CalcTextSize("Real sun").x + ImGui::CalcTextSize("By hand").x + 4 * padding;
  return {content.WorkRect.Max.x - pair + gui::theme::Scaled(8.0f),
          content.DC.CursorStartPos.y + gui::theme::Scaled(20.0f)};
}

}  // namespace app::window_test
