// The interface's key chords: application chords mapped to the key codes Dear ImGui reports.
#include "gui/ShortcutChord.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application/commands/DefaultShortcuts.h"
#include "application/commands/ShortcutText.h"

namespace gui {

// Holds the 48 keys the interface accepts in chords (ten digits, 26 letters, F1 to F12), each
// paired with its GLFW code, and answers questions about chords from that table. The table is
// built on first use and then shared. InterfaceKeyCode searches it, and the other functions accept
// or refuse a chord by whether its key is found there.
std::span<const InterfaceKey> InterfaceKeys() {
  // Found by name, so the application's key numbering never has to be repeated here.
  static const std::vector<InterfaceKey> keys = [] {
    std::vector<InterfaceKey> found;
    const auto add = [&found](const std::string& name, int code) {
      // The result is dereferenced unchecked, so InputKeyNamed must know each name added below.
      found.push_back({.key = *application::InputKeyNamed(name), .code = code});
    };
    // GLFW numbers each of these three groups consecutively, so an offset from the first key is
    // enough: 'C' becomes GLFW_KEY_A + 2.
    for (char digit = '0'; digit <= '9'; ++digit) add(std::string(1, digit), GLFW_KEY_0 + (digit - '0'));
    for (char letter = 'A'; letter <= 'Z'; ++letter) add(std::string(1, letter), GLFW_KEY_A + (letter - 'A'));
    for (int number = 1; number <= 12; ++number) add("F" + std::to_string(number), GLFW_KEY_F1 + number - 1);
    return found;
  }();
  return keys;
}

std::optional<int> InterfaceKeyCode(application::InputKey key) {
  const std::span<const InterfaceKey> keys = InterfaceKeys();
  const auto found = std::ranges::find(keys, key, &InterfaceKey::key);
  if (found == keys.end()) return std::nullopt;
  return found->code;
}

std::optional<application::KeyChord> InterfaceChord(const application::KeyChord& chord) {
  if (!InterfaceKeyCode(chord.key)) return std::nullopt;
  return chord;
}

std::optional<application::KeyChord> ParseInterfaceChord(std::string_view text) {
  // Text that doesn't parse and a chord whose key is outside the table both give an empty result.
  return application::ParseKeyChord(text).and_then(InterfaceChord);
}

std::span<const application::KeyChord> ReservedShortcutChords() {
  static const std::vector<application::KeyChord> reserved = [] {
    std::vector<application::KeyChord> chords;
    for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
      if (InterfaceChord(row.chord)) chords.push_back(row.chord);
    }
    return chords;
  }();
  return reserved;
}

bool HasCommandModifier(const application::KeyChord& chord) {
  const std::optional<int> code = InterfaceKeyCode(chord.key);
  // Shift alone doesn't count: Shift+A gives false, while Ctrl+A and a bare F5 give true.
  return chord.ctrl || chord.alt || (code && *code >= GLFW_KEY_F1 && *code <= GLFW_KEY_F12);
}

}  // namespace gui
