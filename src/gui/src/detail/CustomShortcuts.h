// The user's own shortcuts over the frame's bound menu commands: which take effect, how they show in the menus,
// whether a new chord is allowed, and running them.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <vector>

#include "application/commands/CommandSearch.h"
#include "gui/MenuEntry.h"
#include "gui/ShortcutChord.h"

namespace gui::detail {

struct EffectiveShortcut {
  const MenuCommand* command = nullptr;
  application::KeyChord chord;
};

// Appends the menus' commands, takes the action from every command whose key occurs twice, and writes the texts of
// the effective custom shortcuts into items that have no shortcut text.
void BindMenuCommands(std::vector<MenuEntry>& menus, const application::CustomShortcuts& map,
                      std::vector<MenuCommand>& bound);

// In map order; entries that are no chord, lack Ctrl or Alt, are reserved or built in, repeat an earlier chord or
// name no usable command are left stored but take no effect.
std::vector<EffectiveShortcut> ResolveCustomShortcuts(const std::vector<MenuCommand>& bound,
                                                      const application::CustomShortcuts& map);
std::vector<application::KeyChord> CustomShortcutChords(const std::vector<MenuCommand>& bound,
                                                        const application::CustomShortcuts& map);
// Command key to the stored text of its effective custom shortcut.
std::map<std::string, std::string> EffectiveCustomShortcuts(const std::vector<MenuCommand>& bound,
                                                            const application::CustomShortcuts& map);

// Why the chord cannot be a custom shortcut, or success.
std::expected<void, std::string> ValidateShortcut(const application::KeyChord& chord,
                                                  const std::vector<MenuCommand>& bound);

// Moves entries stored under a command's menu path to its id; true when one moved.
bool MigrateCustomShortcutKeys(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map);

// Runs every enabled effective custom shortcut pressed in this frame.
void RunCustomShortcuts(const std::vector<MenuCommand>& bound, const application::CustomShortcuts& map);

}  // namespace gui::detail
