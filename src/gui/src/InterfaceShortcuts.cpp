#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/DefaultShortcuts.h"
#include "application/PresentationState.h"
#include "detail/MainMenu.h"

namespace gui::detail {
namespace {

// The window system's key code of a chord key; only letters and a few named keys have one here.
int KeyCodeOf(application::InputKey key) {
  using application::InputKey;
  switch (key) {
    case InputKey::kA:
      return GLFW_KEY_A;
    case InputKey::kB:
      return GLFW_KEY_B;
    case InputKey::kC:
      return GLFW_KEY_C;
    case InputKey::kD:
      return GLFW_KEY_D;
    case InputKey::kE:
      return GLFW_KEY_E;
    case InputKey::kF:
      return GLFW_KEY_F;
    case InputKey::kG:
      return GLFW_KEY_G;
    case InputKey::kH:
      return GLFW_KEY_H;
    case InputKey::kI:
      return GLFW_KEY_I;
    case InputKey::kJ:
      return GLFW_KEY_J;
    case InputKey::kK:
      return GLFW_KEY_K;
    case InputKey::kL:
      return GLFW_KEY_L;
    case InputKey::kM:
      return GLFW_KEY_M;
    case InputKey::kN:
      return GLFW_KEY_N;
    case InputKey::kO:
      return GLFW_KEY_O;
    case InputKey::kP:
      return GLFW_KEY_P;
    case InputKey::kQ:
      return GLFW_KEY_Q;
    case InputKey::kR:
      return GLFW_KEY_R;
    case InputKey::kS:
      return GLFW_KEY_S;
    case InputKey::kT:
      return GLFW_KEY_T;
    case InputKey::kU:
      return GLFW_KEY_U;
    case InputKey::kV:
      return GLFW_KEY_V;
    case InputKey::kW:
      return GLFW_KEY_W;
    case InputKey::kX:
      return GLFW_KEY_X;
    case InputKey::kY:
      return GLFW_KEY_Y;
    case InputKey::kZ:
      return GLFW_KEY_Z;
    case InputKey::kF4:
      return GLFW_KEY_F4;
    case InputKey::kDelete:
      return GLFW_KEY_DELETE;
    case InputKey::kBackspace:
      return GLFW_KEY_BACKSPACE;
    case InputKey::kEscape:
      return GLFW_KEY_ESCAPE;
    default:
      return -1;
  }
}

// Pressed in this frame, not by repeat, with exactly the chord's modifiers and Super up.
bool ChordPressed(const application::KeyChord& chord) {
  const int key = KeyCodeOf(chord.key);
  if (key < 0 || !ImGui::IsKeyPressed(key, false)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl == chord.ctrl && io.KeyShift == chord.shift && io.KeyAlt == chord.alt && !io.KeySuper;
}

bool IsDocumentFileCommand(application::ShortcutCommand command) {
  using enum application::ShortcutCommand;
  return command == kNew || command == kOpen || command == kSave || command == kSaveAs;
}

const application::Command* CommandWithShortcut(const application::CommandRegistry& registry,
                                                application::ShortcutCommand shortcut) {
  for (const application::Command& command : registry.Commands()) {
    if (command.default_shortcut == shortcut) return &command;
  }
  return nullptr;
}

}  // namespace

void HandleInterfaceShortcuts(const application::PresentationState& presentation, const MainMenuContext& context,
                              std::vector<application::Action>& actions) {
  for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
    if (row.scope != application::ShortcutScope::kInterface) continue;
    if (IsDocumentFileCommand(row.command) && !context.options.document_file_commands) continue;
    if (row.command == application::ShortcutCommand::kSearchCommands &&
        (ImGui::GetIO().WantTextInput || presentation.tool_is_typing)) {
      continue;
    }
    const application::Command* command = CommandWithShortcut(*context.registry, row.command);
    if (command == nullptr || !ChordPressed(row.chord)) continue;
    // The registry refuses a command that cannot run now; the key then does nothing.
    (void)context.registry->Run(command->id, presentation, actions);
  }
}

}  // namespace gui::detail
