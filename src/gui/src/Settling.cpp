// Whether Dear ImGui's layout will still change by itself in the next frame.
#include "detail/Settling.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace gui::detail {

bool LayoutSettling(const ImGuiContext& context) {
  for (const ImGuiPopupData& popup : context.OpenPopupStack) {
    if (popup.Window == nullptr) return true;
  }
  for (const ImGuiWindow* window : context.Windows) {
    if (!window->Active) continue;
    // A child region scrolled wholly out of view is hidden anew every frame; that is not a layout on its way.
    const ImRect& shown = window->OuterRectClipped;
    const bool clipped_child = (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
                               (shown.Min.x >= shown.Max.x || shown.Min.y >= shown.Max.y);
    if (window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0 || window->HiddenFramesCannotSkipItems > 0 ||
        (window->HiddenFramesCanSkipItems > 0 && !clipped_child)) {
      return true;
    }
    if (window->ScrollbarX || window->ScrollbarY) {
      const float measured_x = IM_FLOOR(window->DC.CursorMaxPos.x - window->DC.CursorStartPos.x);
      const float measured_y = IM_FLOOR(window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y);
      if (measured_x != window->ContentSize.x || measured_y != window->ContentSize.y) return true;
    }
  }
  return context.DimBgRatio > 0.0f && context.DimBgRatio < 1.0f;
}

}  // namespace gui::detail
