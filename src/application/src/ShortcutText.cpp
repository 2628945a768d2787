// Shortcut texts of chords and of the default shortcut table.
#include "application/ShortcutText.h"

namespace application {
namespace {

constexpr std::string_view kTypedControl = "Ctrl+";
// How a leading control modifier is shown on this platform.
constexpr std::string_view kShownControl = "Ctrl+";

}  // namespace

std::string FormatKeyChord(const KeyChord& chord) {
  std::string text;
  if (chord.ctrl) text += "Ctrl+";
  if (chord.alt) text += "Alt+";
  if (chord.shift) text += "Shift+";
  text += InputKeyName(chord.key);
  return text;
}

std::string DisplayShortcut(std::string_view text) {
  if (!text.starts_with(kTypedControl)) return std::string(text);
  std::string shown(kShownControl);
  shown += text.substr(kTypedControl.size());
  return shown;
}

std::string DisplayKeyChord(const KeyChord& chord) {
  return DisplayShortcut(FormatKeyChord(chord));
}

std::string DefaultShortcutText(ShortcutCommand command) {
  std::string text;
  for (const DefaultShortcut& row : DefaultShortcuts()) {
    if (row.command != command || row.hidden) continue;
    if (!text.empty()) text += " / ";
    text += DisplayKeyChord(row.chord);
  }
  return text;
}

}  // namespace application
