// What the interface draws over the 3D view for the session and for automation: screen labels, the hover tip and
// the synthetic pointer.
#pragma once

#include <imgui.h>

namespace application {
struct PresentationState;
}
namespace model {
struct Color;
}

namespace gui::detail {

// Each channel clamped to 0..1 and truncated to a byte, red in the low byte.
ImU32 ScreenLabelColor(const model::Color& color);
void DrawScreenLabels(const application::PresentationState& presentation);
// Where a tip of that size shows for the anchor: 14 right of and 18 below it, kept 4 pixels inside the display.
ImVec2 HoverTipPosition(ImVec2 anchor, ImVec2 size, ImVec2 display);
// The tool's tip beside the pointer while it is over the 3D view, in a window named kHoverTipWindow.
inline constexpr char kHoverTipWindow[] = "##ViewHoverTip";
void DrawHoverTip(const application::PresentationState& presentation);
void DrawAutomationPointer(float x, float y);

}  // namespace gui::detail
