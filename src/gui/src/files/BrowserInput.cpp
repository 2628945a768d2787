// Key and text helpers the file browser and its dialog share over Dear ImGui's key state.
#include "files/detail/BrowserInput.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace gui::detail {
namespace {

// Reads key chords and hover time from Dear ImGui's current state and copies text into fixed
// buffers. The tooltip's timer lives in the current window's storage, so these helpers hold no
// state of their own.
constexpr float kTooltipDelay = 0.4f;

// Matches exactly: with Shift or Super also held, no chord fires.
bool ModifiersAre(bool ctrl, bool alt) {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl == ctrl && io.KeyAlt == alt && !io.KeyShift && !io.KeySuper;
}

}  // namespace

bool KeyPressedOnce(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

bool ChordPressed(bool ctrl, bool alt, int key_code) {
  return ModifiersAre(ctrl, alt) && ImGui::IsKeyPressed(key_code, false);
}

bool NamedChordPressed(bool ctrl, bool alt, ImGuiKey key) {
  return ModifiersAre(ctrl, alt) && KeyPressedOnce(key);
}

void DelayedTooltip(const char* text, ImGuiHoveredFlags flags) {
  if (!ImGui::IsItemHovered(flags)) return;
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID item_key = ImGui::GetID("##HoveredItem");
  const ImGuiID since_key = ImGui::GetID("##HoveredSince");
  const auto item = static_cast<int>(ImGui::GetCurrentContext()->LastItemData.ID);
  const auto now = static_cast<float>(ImGui::GetTime());
  // Moving to another item restarts the wait, so each new item has to be hovered for the full
  // delay.
  if (storage.GetInt(item_key, 0) != item) {
    storage.SetInt(item_key, item);
    storage.SetFloat(since_key, now);
  }
  if (now - storage.GetFloat(since_key, now) >= kTooltipDelay) ImGui::SetTooltip("%s", text);
}

void CopyToBuffer(std::span<char> buffer, std::string_view text) {
  if (buffer.empty()) return;
  // One byte is kept for the terminator: "abcdef" in a 4-byte buffer becomes "abc".
  const size_t length = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), length);
  buffer[length] = '\0';
}

}  // namespace gui::detail
