// The interface's key chords: the application's chords whose key Dear ImGui 1.86, which has no chords of its own,
// reports by window-system code (digits, letters, F1 to F12). Other keys (Delete, arrows, "+", ...) give no chord
// here, since the interface never sees them pressed as shortcuts.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "application/input/KeyChord.h"

namespace gui {

struct InterfaceKey {
  application::InputKey key = application::InputKey::kNone;
  int code = 0;  // the window system's key code
};

// Digits, letters, then F1 to F12: the order a pressed chord is looked for.
std::span<const InterfaceKey> InterfaceKeys();
// The window-system code of an interface key; none for other keys.
std::optional<int> InterfaceKeyCode(application::InputKey key);
// The chord when its key is an interface key; none otherwise.
std::optional<application::KeyChord> InterfaceChord(const application::KeyChord& chord);
// The interface chord a shortcut text names, read as the application reads every shortcut text.
std::optional<application::KeyChord> ParseInterfaceChord(std::string_view text);
// Every default shortcut's interface chord in table order, hidden and system rows included: those a user may not take.
std::span<const application::KeyChord> ReservedShortcutChords();
// Ctrl or Alt, or a function key: what keeps a user's shortcut from taking keys from tools and typed values.
bool HasCommandModifier(const application::KeyChord& chord);

}  // namespace gui
