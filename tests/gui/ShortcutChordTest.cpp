/*
 * Checks the conversion between shortcut texts, key chords and window-system key codes. Texts are
 * parsed by ParseInterfaceChord and looked up with InterfaceKeyCode, while FormatKeyChord turns
 * chords back into text for the round trip and the reserved list. The remaining tests fix which
 * keys the interface accepts, which table rows yield a chord and which chords count as commands
 * rather than typing.
 */
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application/commands/DefaultShortcuts.h"
#include "application/commands/ShortcutText.h"
#include "gui/ShortcutChord.h"
#include "tools/InputCodes.h"
#include "tools/ToolCatalog.h"

namespace gui {
namespace {

using application::InputKey;
using application::KeyChord;

// What the interface presses for a text: the window-system key code and the modifiers.
struct Pressed {
  int code = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  friend bool operator==(const Pressed&, const Pressed&) = default;
};

// Gives nullopt for a text that doesn't parse. The key code is dereferenced unchecked, which
// relies on the parser accepting only keys that have an interface code.
std::optional<Pressed> PressedFor(std::string_view text) {
  const std::optional<KeyChord> chord = ParseInterfaceChord(text);
  if (!chord) return std::nullopt;
  return Pressed{*InterfaceKeyCode(chord->key), chord->ctrl, chord->shift, chord->alt};
}

TEST(ShortcutChordTest, TextsPressTheirKeyWithTheirModifiers) {
  struct Case {
    const char* text;
    std::optional<Pressed> pressed;
  };
  // Modifiers may come in either order or be repeated, but they must precede the key. Names are
  // case-sensitive, spaces are refused, and a modifier without a key is no chord.
  const Case cases[] = {
      {"Ctrl+Shift+K", Pressed{GLFW_KEY_K, true, true, false}},
      {"Shift+Ctrl+K", Pressed{GLFW_KEY_K, true, true, false}},
      {"Ctrl+Ctrl+Shift+K", Pressed{GLFW_KEY_K, true, true, false}},
      {"Alt+Shift+F12", Pressed{GLFW_KEY_F12, false, true, true}},
      {"Alt+F4", Pressed{GLFW_KEY_F4, false, false, true}},
      {"F1", Pressed{GLFW_KEY_F1}},
      {"5", Pressed{GLFW_KEY_5}},
      {"K", Pressed{GLFW_KEY_K}},
      {"B", Pressed{GLFW_KEY_B}},
      {"W", Pressed{GLFW_KEY_W}},
      {"F13", std::nullopt},
      {"F0", std::nullopt},
      {"f5", std::nullopt},
      {"Ctrl+k", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+K", std::nullopt},
      {"K+Ctrl", std::nullopt},
      {"Ctrl + K", std::nullopt},
      {"Shift", std::nullopt},
      {"Ctrl+Alt", std::nullopt},
      {"", std::nullopt},
      // Keys the interface never takes as shortcuts, though shortcut texts name them.
      {"Ctrl++", std::nullopt},
      {"Ctrl+Delete", std::nullopt},
      {"Space", std::nullopt},
      {"Escape", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PressedFor(c.text), c.pressed) << c.text;
}

// The tools' shortcut texts reach menus through the same reading: letters press their key, the rest nothing.
TEST(ShortcutChordTest, ToolShortcutTextsPressTheirLetterOnly) {
  // Walks the tool keys from 1 up to the first code without a name, so it covers them only as far
  // as the named codes run without a gap.
  for (uint32_t code = 1; !tools::KeyName(static_cast<tools::Key>(code)).empty(); ++code) {
    const std::string_view text = tools::ShortcutText(static_cast<tools::Key>(code));
    SCOPED_TRACE(text);
    const bool letter = text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
    if (letter) {
      // GLFW numbers its letter keys consecutively, so the offset from 'A' gives the key: "C" is
      // GLFW_KEY_A + 2.
      EXPECT_EQ(PressedFor(text), Pressed{GLFW_KEY_A + (text[0] - 'A')});
    } else {
      EXPECT_EQ(PressedFor(text), std::nullopt);
    }
  }
}

TEST(ShortcutChordTest, InterfaceKeysAreTheDigitsLettersAndFunctionKeysEachOnce) {
  std::set<int> codes;
  std::set<InputKey> keys;
  for (const InterfaceKey& key : InterfaceKeys()) {
    codes.insert(key.code);
    keys.insert(key.key);
    // Ctrl is added so the round trip through text has to preserve a modifier as well as the key.
    const KeyChord chord{.key = key.key, .ctrl = true};
    EXPECT_EQ(ParseInterfaceChord(application::FormatKeyChord(chord)), chord) << key.code;
  }
  std::set<int> expected;
  for (int code = GLFW_KEY_0; code <= GLFW_KEY_9; ++code) expected.insert(code);
  for (int code = GLFW_KEY_A; code <= GLFW_KEY_Z; ++code) expected.insert(code);
  for (int code = GLFW_KEY_F1; code <= GLFW_KEY_F12; ++code) expected.insert(code);
  EXPECT_EQ(codes, expected);
  // There are 10 digits, 26 letters and 12 function keys, 48 in all. Two codes sharing one
  // InputKey would leave this set smaller than the set of codes.
  EXPECT_EQ(keys.size(), expected.size());
}

TEST(ShortcutChordTest, ReservesTheSeventeenTableChordsInTableOrder) {
  std::vector<std::string> texts;
  // The texts are collected in a vector, not a set, so a changed order fails as surely as a
  // missing chord.
  for (const KeyChord& chord : ReservedShortcutChords()) texts.push_back(application::FormatKeyChord(chord));
  EXPECT_EQ(texts, (std::vector<std::string>{"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "Ctrl+Shift+Z",
                                             "Ctrl+Y", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+Shift+V", "Ctrl+A", "Ctrl+G",
                                             "G", "Shift+Z", "Shift+S", "Alt+F4"}));
}

TEST(ShortcutChordTest, TableRowsWithoutALetterOrFunctionKeyHaveNoChord) {
  EXPECT_FALSE(InterfaceChord({.key = InputKey::kDelete}));
  EXPECT_FALSE(InterfaceChord({.key = InputKey::kBackspace}));
  EXPECT_FALSE(InterfaceChord({.key = InputKey::kPlus, .ctrl = true}));
  EXPECT_EQ(InterfaceChord({.key = InputKey::kF4, .alt = true}), (KeyChord{.key = InputKey::kF4, .alt = true}));
}

TEST(ShortcutChordTest, CommandModifierIsCtrlOrAltOrAFunctionKey) {
  // Each text here must parse, because the result is dereferenced without a check.
  EXPECT_TRUE(HasCommandModifier(*ParseInterfaceChord("Ctrl+K")));
  EXPECT_TRUE(HasCommandModifier(*ParseInterfaceChord("Alt+1")));
  EXPECT_TRUE(HasCommandModifier(*ParseInterfaceChord("Shift+F5")));
  EXPECT_TRUE(HasCommandModifier(*ParseInterfaceChord("F4")));
  // Shift alone doesn't make a command of a letter or digit, as it is also held for ordinary
  // typing; with F5 above, the function key itself is enough.
  EXPECT_FALSE(HasCommandModifier(*ParseInterfaceChord("Shift+K")));
  EXPECT_FALSE(HasCommandModifier(*ParseInterfaceChord("K")));
  EXPECT_FALSE(HasCommandModifier(*ParseInterfaceChord("Shift+9")));
}

}  // namespace
}  // namespace gui
