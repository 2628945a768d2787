// Menu entries as values (items, checked items, submenus, separators, commands) and drawing their trees.
#include "gui/MenuEntry.h"

#include <imgui.h>

#include "application/commands/Command.h"
#include "application/commands/CommandLabel.h"
#include "application/commands/ShortcutText.h"
#include "application/presentation/PresentationState.h"

namespace gui {

// Menus are built as plain values first, then either drawn with ImGui or flattened into a list of
// commands with paths. The Make functions set the kind and fields of an entry, and a registered
// command's entry takes its title and state from the presentation at that moment. Drawing and
// collecting both walk the children recursively, and drawing runs an entry's action at once when
// it is chosen. Entries are therefore short-lived: a registered command's action refers to the
// presentation and action list it was made with.
MenuEntry::MenuEntry(std::string label_text, std::string shortcut_text, bool is_enabled,
                     std::function<void()> on_choose, std::optional<application::KeyChord> key_chord)
    : label(std::move(label_text)),
      shortcut(std::move(shortcut_text)),
      chord(key_chord),
      enabled(is_enabled),
      action(std::move(on_choose)) {}

MenuEntry MakeCheckedMenuEntry(std::string label, bool checked, bool enabled, std::function<void()> action) {
  MenuEntry entry(std::move(label), {}, enabled, std::move(action));
  entry.checked = checked;
  return entry;
}

MenuEntry MakeSubmenu(std::string label, bool enabled, std::vector<MenuEntry> children) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::kSubmenu;
  entry.label = std::move(label);
  entry.enabled = enabled;
  entry.children = std::move(children);
  return entry;
}

MenuEntry MakeSeparator() {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::kSeparator;
  return entry;
}

// The text shown and the chord come from separate lookups. The chord is the first one among the
// command's rows that isn't hidden and that converts to an interface chord; without one the entry
// is still made, with no chord.
MenuEntry MakeShortcutMenuEntry(std::string label, application::ShortcutCommand command, bool enabled,
                                std::function<void()> action) {
  std::optional<application::KeyChord> chord;
  for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
    if (row.command != command || row.hidden) continue;
    chord = InterfaceChord(row.chord);
    if (chord) break;
  }
  return MenuEntry(std::move(label), application::DefaultShortcutText(command), enabled, std::move(action), chord);
}

MenuEntry MakeRegisteredCommand(const application::Command& command, const application::PresentationState& presentation,
                                std::vector<application::Action>& actions) {
  application::CommandState state = command.describe(presentation);
  // Captures by reference, so the command, the presentation and the action list must all outlive
  // the entry and any copy of its action.
  auto run = [&command, &presentation, &actions] { command.run(presentation, actions); };
  // A command with a default shortcut takes text and chord from the shortcut table. The others
  // carry the shortcut as text in their state, which is formatted for display and parsed for the
  // chord.
  MenuEntry entry = command.default_shortcut
                        ? MakeShortcutMenuEntry(std::move(state.title), *command.default_shortcut, state.enabled, run)
                        : MenuEntry(std::move(state.title), application::DisplayShortcut(state.shortcut), state.enabled,
                                    run, ParseInterfaceChord(state.shortcut));
  entry.checked = state.checked;
  entry.tooltip = std::move(state.detail);
  entry.commandId = command.id;
  entry.keywords = command.keywords;
  return entry;
}

// Builds the key by which an entry can be found: "View" and "Theme" give "View > Theme". At the
// top level the plain label stands alone.
std::string MenuPath(std::string_view parent, std::string_view label) {
  label = application::PlainLabel(label);
  if (parent.empty()) return std::string(label);
  std::string path(parent);
  path += " > ";
  path += label;
  return path;
}

// Appends to the list without clearing it, as the recursion relies on that. A disabled submenu
// disables everything below it, though its commands are still listed. Separators and entries
// without an action are skipped.
void CollectMenuCommands(const std::vector<MenuEntry>& entries, std::string_view parent, bool parent_enabled,
                         std::vector<MenuCommand>& out) {
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::kSeparator) continue;
    std::string path = MenuPath(parent, entry.label);
    if (entry.kind == MenuEntry::Kind::kSubmenu) {
      CollectMenuCommands(entry.children, path, parent_enabled && entry.enabled, out);
    } else if (entry.action) {
      out.push_back({.path = std::move(path),
                     .shortcut = entry.shortcut,
                     .enabled = parent_enabled && entry.enabled,
                     .action = entry.action,
                     .chord = entry.chord,
                     .tooltip = entry.tooltip,
                     .checked = entry.checked,
                     .commandId = entry.commandId,
                     .keywords = entry.keywords});
    }
  }
}

// Command ids are tried over the whole list before any path, so an id wins over an equal path. A
// path carried by two commands is ambiguous and gives null, as does an unknown key. The result
// points into the list and is valid only until the list changes.
const MenuCommand* FindMenuCommand(const std::vector<MenuCommand>& commands, std::string_view key) {
  for (const MenuCommand& command : commands) {
    if (!command.commandId.empty() && command.commandId == key) return &command;
  }
  const MenuCommand* found = nullptr;
  for (const MenuCommand& command : commands) {
    if (command.path != key) continue;
    if (found != nullptr) return nullptr;
    found = &command;
  }
  return found;
}

// Draws the top level of the bar, where only submenus have a place; entries of other kinds are
// skipped.
void DrawMenus(const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.kind != MenuEntry::Kind::kSubmenu) continue;
    if (ImGui::BeginMenu(entry.label.c_str(), entry.enabled)) {
      DrawMenuEntries(entry.children);
      ImGui::EndMenu();
    }
  }
}

void DrawMenuEntries(const std::vector<MenuEntry>& entries) {
  bool entry_drawn = false;
  bool separator_due = false;
  for (size_t index = 0; index < entries.size(); ++index) {
    const MenuEntry& entry = entries[index];
    if (entry.kind == MenuEntry::Kind::kSeparator) {
      // A separator is only noted here and drawn when another entry follows. Separators at the
      // start or end vanish and runs collapse: separator, A, separator, separator, B, separator is
      // drawn as A, line, B.
      separator_due = entry_drawn;
      continue;
    }
    if (separator_due) ImGui::Separator();
    // The position serves as id, so entries with equal labels, such as two scenes of the same
    // name, stay distinct.
    ImGui::PushID(static_cast<int>(index));
    if (entry.kind == MenuEntry::Kind::kSubmenu) {
      if (ImGui::BeginMenu(entry.label.c_str(), entry.enabled)) {
        DrawMenuEntries(entry.children);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(entry.label.c_str(), entry.shortcut.empty() ? nullptr : entry.shortcut.c_str(),
                               entry.checked.value_or(false), entry.enabled) &&
               entry.action) {
      entry.action();
    }
    // Disabled entries show their tooltip as well.
    if (!entry.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      ImGui::SetTooltip("%s", entry.tooltip.c_str());
    }
    ImGui::PopID();
    entry_drawn = true;
    separator_due = false;
  }
}

}  // namespace gui
