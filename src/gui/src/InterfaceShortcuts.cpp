#include <imgui.h>

#include <algorithm>
#include <functional>

#include "application/DefaultShortcuts.h"
#include "application/PresentationState.h"
#include "detail/ChordInput.h"
#include "detail/CustomShortcuts.h"
#include "detail/MainMenu.h"

namespace gui::detail {
namespace {

// Whether the row may fire now, and what it appends or asks when it does.
struct InterfaceRowRule {
  bool available = false;
  std::function<void()> effect;
};

InterfaceRowRule RuleOf(application::ShortcutCommand command, const application::PresentationState& presentation,
                        const MainMenuContext& context, std::vector<application::Action>& actions) {
  using enum application::ShortcutCommand;
  const bool file_commands = context.options.document_file_commands;
  switch (command) {
    case kSearchCommands:
      // Typing an "S" into a field or a tool's measurement is not a shortcut.
      return {!ImGui::GetIO().WantTextInput && !presentation.tool_is_typing, [&context] {
                if (context.request) context.request(MenuRequest::kCommandPalette);
              }};
    case kNew:
      return {file_commands && presentation.session_idle,
              [&actions] { actions.emplace_back(application::NewDocumentAction{}); }};
    case kOpen:
      return {file_commands && presentation.session_idle,
              [&actions] { actions.emplace_back(application::RequestOpenAction{}); }};
    case kSave:
    case kSaveAs:
      return {file_commands && presentation.document_available, [&actions, save_as = command == kSaveAs] {
                actions.emplace_back(application::RequestSaveAction{.save_as = save_as});
              }};
    case kUndo:
      return {presentation.can_undo, [&actions] { actions.emplace_back(application::UndoAction{}); }};
    case kRedo:
      return {presentation.can_redo, [&actions] { actions.emplace_back(application::RedoAction{}); }};
    default:
      return {};
  }
}

constexpr application::KeyChord kPaletteChord{.key = application::InputKey::kK, .ctrl = true};

}  // namespace

void HandleInterfaceShortcuts(const application::PresentationState& presentation, const MainMenuContext& context,
                              const std::vector<MenuCommand>& bound, std::vector<application::Action>& actions) {
  for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
    if (row.scope != application::ShortcutScope::kInterface) continue;
    // The condition comes first, so that a chord whose command cannot run is left to a text field.
    const InterfaceRowRule rule = RuleOf(row.command, presentation, context, actions);
    if (!rule.available) continue;
    if (TakeChordPress(row.chord)) rule.effect();
  }
  static const application::CustomShortcuts kNone;
  const application::CustomShortcuts& map = context.custom_shortcuts != nullptr ? *context.custom_shortcuts : kNone;
  RunCustomShortcuts(bound, map);
  const std::vector<application::KeyChord> custom = CustomShortcutChords(bound, map);
  if (std::ranges::find(custom, kPaletteChord) != custom.end()) return;
  if (TakeChordPress(kPaletteChord) && context.request) context.request(MenuRequest::kCommandPalette);
}

}  // namespace gui::detail
