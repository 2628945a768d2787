// Whether Dear ImGui's layout will still change by itself in the next frame.
#pragma once

struct ImGuiContext;

namespace gui::detail {

// A popup opened but not shown yet, a visible window still fitting its size or measuring itself while hidden,
// contents that changed size under scroll bars, or the dimming behind a modal still fading.
bool LayoutSettling(const ImGuiContext& context);

}  // namespace gui::detail
