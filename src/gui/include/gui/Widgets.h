// Small widgets shared by the bars, panels and dialogs: styled buttons, a disabled scope, the logo mark and the
// square tool button.
#pragma once

#include <imgui.h>

#include <optional>
#include <span>
#include <string_view>

namespace gui {

enum class ButtonStyle : int32_t { kNormal = 0, kPrimary = 1 };

// A size component of 0 fits the label. True in the frame the button is clicked.
bool StyledButton(const char* label, ButtonStyle style, ImVec2 size = {0, 0});
// Pushes the four colours of the primary style; the caller pops four colours.
void PushPrimaryButtonColors();

// Greys out and disables what follows while the flag is set; scopes nest.
void BeginDisabledIf(bool disabled);
void EndDisabledIf();

// Fills one polygon as a fan from its first point and, with a stroke above 0, outlines it with round joins.
void DrawLogoShape(ImDrawList& draw_list, std::span<const ImVec2> points, ImVec2 position, float scale, float stroke,
                   ImU32 color);
// The program's mark with its design origin at the position; the design box is 512 units square.
void DrawLogoMark(ImDrawList& draw_list, ImVec2 position, float scale);

// The 40-pixel square tool button: the icon (or "?" without one) tinted by state, and the accent bar under it
// while selected. True in the frame it is clicked.
bool IconButton(const char* id, std::optional<ImTextureID> icon, bool selected, bool enabled);

}  // namespace gui
