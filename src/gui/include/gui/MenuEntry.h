// One menu item, submenu or separator, rebuilt as a value every frame, and the drawing of entry trees into menus.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/DefaultShortcuts.h"
#include "gui/ShortcutChord.h"

namespace application {
struct Command;
struct PresentationState;
}  // namespace application

namespace gui {

struct MenuEntry {
  enum class Kind : int32_t { kItem = 0, kSubmenu = 1, kSeparator = 2 };

  MenuEntry() = default;
  // An item.
  MenuEntry(std::string label, std::string shortcut, bool enabled, std::function<void()> action,
            std::optional<application::KeyChord> chord = std::nullopt);

  Kind kind = Kind::kItem;
  // May end with a Dear ImGui id suffix ("##" or "###" and an id).
  std::string label;
  std::string shortcut;
  // The built-in shortcut's chord when it has one.
  std::optional<application::KeyChord> chord;
  std::string tooltip;
  bool enabled = true;
  // Present for check items.
  std::optional<bool> checked;
  std::function<void()> action;
  std::vector<MenuEntry> children;
  std::string commandId;
  std::string keywords;
};

MenuEntry MakeCheckedMenuEntry(std::string label, bool checked, bool enabled, std::function<void()> action);
MenuEntry MakeSubmenu(std::string label, bool enabled, std::vector<MenuEntry> children);
MenuEntry MakeSeparator();
// Shows the command's default shortcut text and carries the chord of its first listed row.
MenuEntry MakeShortcutMenuEntry(std::string label, application::ShortcutCommand command, bool enabled,
                                std::function<void()> action);
// The command as it is in this frame; its action runs the command into the list. The entry refers to all three
// arguments and is valid only during the frame that built it.
MenuEntry MakeRegisteredCommand(const application::Command& command, const application::PresentationState& presentation,
                                std::vector<application::Action>& actions);

// One item of a menu tree that has an action, flattened with its path ("File > Save").
struct MenuCommand {
  std::string path;
  std::string shortcut;
  // The item and every submenu above it are enabled.
  bool enabled = true;
  std::function<void()> action;
  std::optional<application::KeyChord> chord;
  std::string tooltip;
  std::optional<bool> checked;
  std::string commandId;
  std::string keywords;

  // How custom shortcuts and the palette's recent list name the command: its id, else its path.
  [[nodiscard]] const std::string& Key() const { return commandId.empty() ? path : commandId; }
};

// The label without its id suffix, icon glyph and leading blanks, after the parent path and " > ".
std::string MenuPath(std::string_view parent, std::string_view label);
// Appends the tree's items that have an action, depth first in menu order.
void CollectMenuCommands(const std::vector<MenuEntry>& entries, std::string_view parent, bool parent_enabled,
                         std::vector<MenuCommand>& out);
// The first command with that id; else the one command with that path, none when several share it.
const MenuCommand* FindMenuCommand(const std::vector<MenuCommand>& commands, std::string_view key);

// The submenus of the list as the menus of the current menu bar.
void DrawMenus(const std::vector<MenuEntry>& entries);
// The entries inside the open menu; a separator shows only between two drawn entries.
void DrawMenuEntries(const std::vector<MenuEntry>& entries);

}  // namespace gui
