// Shortcut texts of chords and of the default shortcut table.
#include "application/commands/ShortcutText.h"

namespace application {
namespace {

constexpr std::string_view kTypedControl = "Ctrl+";
// How a leading control modifier is shown on this platform.
constexpr std::string_view kShownControl = "Ctrl+";

// Sets the modifier a token names; false when it names none.
bool SetModifier(std::string_view token, KeyChord& chord) {
  if (token == "Ctrl") {
    chord.ctrl = true;
  } else if (token == "Shift") {
    chord.shift = true;
  } else if (token == "Alt") {
    chord.alt = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<KeyChord> ParseKeyChord(std::string_view text) {
  KeyChord chord;
  // The plus key's name is "+" itself, so a last token of "+" is the key, never a separator.
  for (size_t plus = text.find('+'); text != "+" && plus != std::string_view::npos; plus = text.find('+')) {
    if (!SetModifier(text.substr(0, plus), chord)) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  const std::optional<InputKey> key = InputKeyNamed(text);
  if (!key) return std::nullopt;
  chord.key = *key;
  return chord;
}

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
