// Running the interface's shortcuts once per frame: default rows, custom chords, plugin commands, Ctrl+K.
#include <imgui.h>

#include <algorithm>
#include <functional>

#include "application/commands/DefaultShortcuts.h"
#include "application/presentation/PresentationState.h"
#include "detail/ChordInput.h"
#include "detail/CustomShortcuts.h"
#include "detail/MainMenu.h"
#include "detail/PluginMenuEntries.h"
#include "gui/ShortcutChord.h"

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

// Whether a switched-on plugin has a command on the chord, whether or not it can run now.
bool PluginHolds(const application::PresentationState& presentation, const application::KeyChord& chord) {
  return std::ranges::any_of(presentation.plugins, [&chord](const extensions::PluginPresentation& plugin) {
    return plugin.enabled && std::ranges::any_of(plugin.commands, [&chord](const auto& command) {
             return ParseInterfaceChord(command.shortcut) == chord;
           });
  });
}

// A pressed chord of a plugin command that may run now runs it.
void RunPluginCommandShortcuts(const application::PresentationState& presentation,
                               std::vector<application::Action>& actions) {
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    if (!plugin.enabled || !plugin.error.empty()) continue;
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      if (command.shortcut.empty() || !IsPluginCommandEnabled(presentation, command)) continue;
      const std::optional<application::KeyChord> chord = ParseInterfaceChord(command.shortcut);
      if (chord && TakeChordPress(*chord)) {
        actions.emplace_back(application::RunPluginCommandAction{.plugin_id = plugin.id, .command_id = command.id});
      }
    }
  }
}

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
  RunPluginCommandShortcuts(presentation, actions);
  static const application::CustomShortcuts kNone;
  const application::CustomShortcuts& map = context.custom_shortcuts != nullptr ? *context.custom_shortcuts : kNone;
  RunCustomShortcuts(bound, map);
  const std::vector<application::KeyChord> custom = CustomShortcutChords(bound, map);
  if (std::ranges::find(custom, kPaletteChord) != custom.end() || PluginHolds(presentation, kPaletteChord)) return;
  if (TakeChordPress(kPaletteChord) && context.request) context.request(MenuRequest::kCommandPalette);
}

}  // namespace gui::detail
