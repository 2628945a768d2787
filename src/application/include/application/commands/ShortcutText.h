// The one text form of shortcuts, such as "Ctrl+Shift+K": the modifiers Ctrl, Alt and Shift in that order, each
// followed by "+", then the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "application/commands/DefaultShortcuts.h"
#include "application/input/KeyChord.h"

namespace application {

// The chord's text; a key without a name adds nothing, so Shift held with the Shift key reads "Shift+".
std::string FormatKeyChord(const KeyChord& chord);

// The chord a text names: modifiers in any order, each meaningful once, then exactly one key by its name as the
// last token ("Ctrl+Shift+K", "Alt+F4", "Ctrl++"). Anything else, empty tokens and lower-case names included, is no
// chord.
std::optional<KeyChord> ParseKeyChord(std::string_view text);

// How a shortcut text is shown. This is the one place that decides how the control modifier is written for display;
// on this platform it is written as typed, so every text is shown unchanged.
std::string DisplayShortcut(std::string_view text);

// The chord's text as shown.
std::string DisplayKeyChord(const KeyChord& chord);

// The shown texts of the command's rows that are not hidden, in table order, joined by " / " ("Delete / Backspace");
// empty when the command has none.
std::string DefaultShortcutText(ShortcutCommand command);

}  // namespace application
