// Where a floating window (the Script Console, the Script Editor, Extensions) opens when it has no place of its own
// yet: clear of the other floating windows, over the 3D view when it has room there and else anywhere between the
// tool bar and the status bar, shrunk to the room it finds; with no room left, cascaded from the last one and kept
// inside. A place the user gave it stays with the interface state and is kept, brought back inside the window when
// the window has become too small for it.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <span>

namespace gui::detail {

// The place for a window of the preferred size: in the first of `areas` that has room clear of `occupied` (the one
// with the largest such room), at least `minimum` large and `gap` away from the others; else cascaded from the last
// of `occupied` inside the last area.
[[nodiscard]] ImRect ChooseFloatingRect(std::span<const ImRect> areas, ImVec2 preferred, ImVec2 minimum,
                                        std::span<const ImRect> occupied, float gap);

// Each frame before the floating windows draw: the 3D view's area, in interface units.
void SetFloatingArea(const ImRect& view);

// Before the window's Begin: its first place and size, or, as it opens again, its remembered place fitted inside.
void PlaceFloatingWindow(const char* name, ImVec2 preferred);

}  // namespace gui::detail
