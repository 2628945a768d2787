// Where the interface lays out the menu bar's titles and the rows of an open menu, so that a test can point at them.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace app::window_test {

// The menu bar's titles from the left, as far as the tests open them.
inline const std::vector<std::string> kMenuTitles{"File", "Edit", "View", "Window", "Scripting", "Extensions"};

struct MenuTitle {
  int x = 0;  // the middle of the title, in window pixels
  int y = 0;
  float left = 0;  // where its menu opens, in interface units
};

// The first title starts at the bar's padding (the larger of the window padding, the item spacing and the display's
// safe area; the bar's own offset has moved past its last item once the frame ended), each next one two item
// spacings after the last one's text, and its menu opens a pixel and half a spacing left of the title.
inline MenuTitle MenuTitleOf(const std::string& title) {
  const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
  const ImGuiStyle& style = ImGui::GetStyle();
  float x = bar->Pos.x + std::max({bar->WindowPadding.x, style.ItemSpacing.x, style.DisplaySafeAreaPadding.x});
  for (const std::string& label : kMenuTitles) {
    const float width = ImGui::CalcTextSize(label.c_str()).x;
    if (label == title) {
      const float scale = platform::PixelScale();
      return {.x = static_cast<int>(std::lround((x + style.ItemSpacing.x * 0.5f + width * 0.5f) * scale)),
              .y = static_cast<int>(std::lround((bar->Pos.y + bar->MenuBarHeight() * 0.5f) * scale)),
              .left = x - 1.0f - std::floor(style.ItemSpacing.x * 0.5f)};
    }
    x += width + 2.0f * style.ItemSpacing.x;
  }
  ADD_FAILURE() << "no title " << title;
  return {};
}

// The popup in front, or null.
inline ImGuiWindow* FrontPopup() {
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  return context.OpenPopupStack.empty() ? nullptr : context.OpenPopupStack.back().Window;
}

// The middle of the menu row `rows_from_bottom` rows above the popup's last row, with `separators` separators
// between them, in interface units.
inline ImVec2 MenuRowFromBottom(const ImGuiWindow& popup, int rows_from_bottom, int separators) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
  const float separator = 1.0f + style.ItemSpacing.y;
  const float bottom = popup.Pos.y + popup.Size.y - style.WindowPadding.y + style.ItemSpacing.y;
  return {popup.Pos.x + popup.Size.x * 0.5f, bottom - static_cast<float>(rows_from_bottom) * row -
                                                 static_cast<float>(separators) * separator - row * 0.5f};
}

}  // namespace app::window_test
