// The user's own shortcuts over the bound menu commands: which apply, how they show, which are allowed.
#include "detail/CustomShortcuts.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "application/commands/ShortcutText.h"
#include "detail/ChordInput.h"

namespace gui::detail {
namespace {

// Lays the user's stored shortcuts over the commands collected from the menus. BindMenuCommands
// gathers the commands and writes the shortcut texts into the menu entries. ResolveCustomShortcuts
// alone decides which stored entries apply, and the menu texts, the chord list and
// RunCustomShortcuts all go through it, so what is shown and what runs agree. ValidateShortcut
// checks a new chord, and MigrateCustomShortcutKeys moves entries from menu paths to command ids.
void ApplyCustomShortcutTexts(std::vector<MenuEntry>& entries, std::string_view parent,
                              const std::map<std::string, std::string>& texts) {
  for (MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::kSeparator) continue;
    const std::string path = MenuPath(parent, entry.label);
    if (entry.kind == MenuEntry::Kind::kSubmenu) {
      ApplyCustomShortcutTexts(entry.children, path, texts);
    } else if (entry.shortcut.empty()) {
      if (auto found = texts.find(path); found != texts.end()) entry.shortcut = found->second;
    }
  }
}

bool IsBuiltIn(const std::vector<MenuCommand>& bound, const application::KeyChord& chord) {
  return std::ranges::any_of(bound, [&chord](const MenuCommand& command) { return command.chord == chord; });
}

bool IsReserved(const application::KeyChord& chord) {
  return std::ranges::find(ReservedShortcutChords(), chord) != ReservedShortcutChords().end();
}

}  // namespace

void BindMenuCommands(std::vector<MenuEntry>& menus, const application::CustomShortcuts& map,
                      std::vector<MenuCommand>& bound) {
  // bound may already hold commands from elsewhere; only those appended here are counted and
  // possibly disabled.
  const size_t first = bound.size();
  CollectMenuCommands(menus, {}, true, bound);
  std::unordered_map<std::string_view, int> counts;
  for (size_t index = first; index < bound.size(); ++index) ++counts[bound[index].Key()];
  // Needs the finished counts, hence a second pass: if two commands share a key, both lose their
  // action, not just the later one. ResolveCustomShortcuts then skips them.
  for (size_t index = first; index < bound.size(); ++index) {
    if (counts[bound[index].Key()] > 1) bound[index].action = nullptr;
  }
  std::map<std::string, std::string> texts;
  for (const EffectiveShortcut& effective : ResolveCustomShortcuts(bound, map)) {
    // Keyed by path rather than Key(), because the walk over the menu entries rebuilds paths and
    // knows no ids.
    texts[effective.command->path] = application::DisplayKeyChord(effective.chord);
  }
  if (!texts.empty()) ApplyCustomShortcutTexts(menus, {}, texts);
}

// The results point into bound, which must stay alive and unchanged while they are used. Entries
// are tried in the map's iteration order, and the first valid one gets a contested chord or
// command.
std::vector<EffectiveShortcut> ResolveCustomShortcuts(const std::vector<MenuCommand>& bound,
                                                      const application::CustomShortcuts& map) {
  std::vector<EffectiveShortcut> effective;
  if (map.empty()) return effective;
  std::set<application::KeyChord> taken;
  std::set<const MenuCommand*> served;
  for (const auto& [key, text] : map) {
    const std::optional<application::KeyChord> chord = ParseInterfaceChord(text);
    // The stored text is checked again on each call, so an entry that fails to parse or clashes
    // with a built-in chord is ignored but stays in the map.
    if (!chord || !HasCommandModifier(*chord) || IsReserved(*chord) || IsBuiltIn(bound, *chord)) continue;
    if (taken.contains(*chord)) continue;
    const MenuCommand* command = FindMenuCommand(bound, key);
    if (command == nullptr || !command->shortcut.empty() || !command->action) continue;
    // A path entry gives way to one stored under the command's own id.
    if (command->Key() != key && map.contains(command->Key())) continue;
    if (served.contains(command)) continue;
    // Recorded only once all checks have passed, so a rejected entry does not block its chord for
    // a later one.
    taken.insert(*chord);
    served.insert(command);
    effective.push_back({.command = command, .chord = *chord});
  }
  return effective;
}

std::vector<application::KeyChord> CustomShortcutChords(const std::vector<MenuCommand>& bound,
                                                        const application::CustomShortcuts& map) {
  std::vector<application::KeyChord> chords;
  for (const EffectiveShortcut& effective : ResolveCustomShortcuts(bound, map)) chords.push_back(effective.chord);
  return chords;
}

std::map<std::string, std::string> EffectiveCustomShortcuts(const std::vector<MenuCommand>& bound,
                                                            const application::CustomShortcuts& map) {
  std::map<std::string, std::string> texts;
  for (const EffectiveShortcut& effective : ResolveCustomShortcuts(bound, map)) {
    const std::string& key = effective.command->Key();
    auto stored = map.find(key);
    // An entry under the key wins over one under the path, the same precedence as in
    // ResolveCustomShortcuts.
    if (stored == map.end()) stored = map.find(effective.command->path);
    if (stored != map.end()) texts[key] = stored->second;
  }
  return texts;
}

std::expected<void, std::string> ValidateShortcut(const application::KeyChord& chord,
                                                  const std::vector<MenuCommand>& bound) {
  if (!HasCommandModifier(chord)) {
    return std::unexpected(
        "Shortcuts need Ctrl or Alt, or a function key, so they don't take keys from tools and typed values.");
  }
  const std::string text = application::DisplayKeyChord(chord);
  // Runs before the reserved check, so a chord that is in both gets the message naming the
  // command.
  for (const MenuCommand& command : bound) {
    if (command.chord == chord)
      return std::unexpected(fmt::format("{} is already the shortcut of {}.", text, command.path));
  }
  if (IsReserved(chord)) return std::unexpected(fmt::format("Quarvel already uses {}.", text));
  return {};
}

bool MigrateCustomShortcutKeys(const std::vector<MenuCommand>& bound, application::CustomShortcuts& map) {
  bool moved = false;
  for (const MenuCommand& command : bound) {
    if (command.commandId.empty() || map.contains(command.commandId)) continue;
    // When several commands share a path, only the one the lookup returns may take over the stored
    // entry.
    if (FindMenuCommand(bound, command.path) != &command) continue;
    auto stored = map.find(command.path);
    if (stored == map.end()) continue;
    // Moved out first, since erasing the entry destroys its text.
    std::string text = std::move(stored->second);
    map.erase(stored);
    map.emplace(command.commandId, std::move(text));
    moved = true;
  }
  return moved;
}

void RunCustomShortcuts(const std::vector<MenuCommand>& bound, const application::CustomShortcuts& map) {
  for (const EffectiveShortcut& effective : ResolveCustomShortcuts(bound, map)) {
    // The enabled test comes first, so a disabled command does not call TakeChordPress. The action
    // is known to be set, because ResolveCustomShortcuts drops commands without one.
    if (effective.command->enabled && TakeChordPress(effective.chord)) effective.command->action();
  }
}

}  // namespace gui::detail
