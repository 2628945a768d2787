#include "gui/ShortcutChord.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <charconv>
#include <vector>

#include "application/DefaultShortcuts.h"
#include "application/ShortcutText.h"

namespace gui {
namespace {

std::optional<Chord> ParseKey(std::string_view token) {
  if (token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z') return GLFW_KEY_A + (token[0] - 'A');
  if (token.size() == 1 && token[0] >= '0' && token[0] <= '9') return GLFW_KEY_0 + (token[0] - '0');
  if (token.size() < 2 || token[0] != 'F') return std::nullopt;
  int number = 0;
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data() + 1, end, number);
  if (error != std::errc() || stop != end || number < 1 || number > 12) return std::nullopt;
  return static_cast<Chord>(GLFW_KEY_F1 + number - 1);
}

std::optional<Chord> ParseModifier(std::string_view token) {
  if (token == "Ctrl") return kChordCtrl;
  if (token == "Shift") return kChordShift;
  if (token == "Alt") return kChordAlt;
  return std::nullopt;
}

}  // namespace

std::optional<Chord> ParseShortcut(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Chord modifiers = 0;
  while (true) {
    const size_t plus = text.find('+');
    const std::string_view token = text.substr(0, plus);
    if (token.empty()) return std::nullopt;
    if (plus == std::string_view::npos) {
      const std::optional<Chord> key = ParseKey(token);
      if (!key) return std::nullopt;
      return *key | modifiers;
    }
    const std::optional<Chord> modifier = ParseModifier(token);
    if (!modifier) return std::nullopt;
    modifiers |= *modifier;
    text.remove_prefix(plus + 1);
  }
}

std::string FormatShortcut(Chord chord) {
  std::string text;
  if ((chord & kChordCtrl) != 0) text += "Ctrl+";
  if ((chord & kChordAlt) != 0) text += "Alt+";
  if ((chord & kChordShift) != 0) text += "Shift+";
  const auto key = static_cast<int>(chord & kChordKeyMask);
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
    text += static_cast<char>('A' + (key - GLFW_KEY_A));
  } else if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
    text += static_cast<char>('0' + (key - GLFW_KEY_0));
  } else if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
    text += "F" + std::to_string(key - GLFW_KEY_F1 + 1);
  }
  return text;
}

std::optional<Chord> ToImGuiChord(const application::KeyChord& chord) {
  return ParseShortcut(application::FormatKeyChord(chord));
}

std::span<const Chord> ReservedShortcutChords() {
  static const std::vector<Chord> reserved = [] {
    std::vector<Chord> chords;
    for (const application::DefaultShortcut& row : application::DefaultShortcuts()) {
      if (const std::optional<Chord> chord = ToImGuiChord(row.chord)) chords.push_back(*chord);
    }
    return chords;
  }();
  return reserved;
}

bool HasCommandModifier(Chord chord) {
  const auto key = static_cast<int>(chord & kChordKeyMask);
  return (chord & (kChordCtrl | kChordAlt)) != 0 || (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12);
}

}  // namespace gui
