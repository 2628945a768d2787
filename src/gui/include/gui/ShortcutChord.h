// The interface's key chords and their one text form, such as "Ctrl+Shift+K". Dear ImGui 1.86 has no chords of its
// own, so a chord is ours: a window-system key code (digits, letters, F1 to F12) or-ed with modifier bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "application/KeyChord.h"

namespace gui {

using Chord = uint32_t;

inline constexpr Chord kChordKeyMask = 0x0fff;
inline constexpr Chord kChordCtrl = 1u << 12;
inline constexpr Chord kChordShift = 1u << 13;
inline constexpr Chord kChordAlt = 1u << 14;

// Modifiers in any order, each at most meaningful once, then exactly one key as the last token: "A".."Z",
// "0".."9" or "F1".."F12". Anything else, empty tokens included, has no chord.
std::optional<Chord> ParseShortcut(std::string_view text);
// Ctrl, Alt, Shift in that order, then the key; a key without a text form adds nothing.
std::string FormatShortcut(Chord chord);
// The table chord through its text; keys without a text form here (Delete, arrows, ...) have none.
std::optional<Chord> ToImGuiChord(const application::KeyChord& chord);
// Every default shortcut's chord in table order, hidden and system rows included: the 17 a user may not take.
std::span<const Chord> ReservedShortcutChords();
// Ctrl or Alt, or a function key: what keeps a user's shortcut from taking keys from tools and typed values.
bool HasCommandModifier(Chord chord);

}  // namespace gui
