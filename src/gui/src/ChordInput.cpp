// Whether the user pressed one of the interface's key chords in this frame, and taking the press.
#include "detail/ChordInput.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

namespace gui::detail {
namespace {

bool TypedIntoActiveField(const ImGuiContext& context) {
  return context.ActiveId != 0 && context.InputTextState.ID == context.ActiveId &&
         !context.IO.InputQueueCharacters.empty();
}

}  // namespace

bool KeyCodePressed(int key) {
  return key >= 0 && key < IM_ARRAYSIZE(ImGuiIO::KeysDown) && ImGui::IsKeyPressed(key, false);
}

void ConsumeKeyPress(int key) {
  // Down but no longer "just pressed", and too short a hold for a repeat.
  if (key >= 0 && key < IM_ARRAYSIZE(ImGuiIO::KeysDown)) ImGui::GetIO().KeysDownDuration[key] = FLT_MIN;
}

bool TakeKeyPress(int key) {
  if (!KeyCodePressed(key)) return false;
  ConsumeKeyPress(key);
  return true;
}

bool TakeChordPress(const application::KeyChord& chord) {
  const std::optional<int> key = InterfaceKeyCode(chord.key);
  if (!key || !KeyCodePressed(*key)) return false;
  ImGuiContext& context = *ImGui::GetCurrentContext();
  const ImGuiIO& io = context.IO;
  if (io.KeyCtrl != chord.ctrl || io.KeyShift != chord.shift || io.KeyAlt != chord.alt || io.KeySuper) return false;
  if (TypedIntoActiveField(context)) return false;
  ConsumeKeyPress(*key);
  return true;
}

}  // namespace gui::detail
