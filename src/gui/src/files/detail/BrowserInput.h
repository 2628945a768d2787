// Small input and text helpers the file browser and its dialog share, over Dear ImGui 1.86's key state (the
// window system's key codes; letters are their upper-case ASCII codes).
#pragma once

#include <imgui.h>

#include <span>
#include <string_view>

namespace gui::detail {

[[nodiscard]] bool KeyPressedOnce(ImGuiKey key);
// The key was pressed this frame with exactly these modifiers (Shift and Super up).
[[nodiscard]] bool ChordPressed(bool ctrl, bool alt, int key_code);
[[nodiscard]] bool NamedChordPressed(bool ctrl, bool alt, ImGuiKey key);
// Shows the tooltip once the last item has been hovered for 0.4 seconds.
void DelayedTooltip(const char* text, ImGuiHoveredFlags flags = 0);
// Copies the text into the zero-terminated buffer, cut to fit.
void CopyToBuffer(std::span<char> buffer, std::string_view text);

}  // namespace gui::detail
