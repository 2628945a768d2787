#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>
#include <string>
#include <vector>

#include "application/DefaultShortcuts.h"
#include "gui/ShortcutChord.h"

namespace gui {
namespace {

TEST(ShortcutChordTest, ParsesModifiersInAnyOrderAndOneKeyLast) {
  struct Case {
    const char* text;
    std::optional<Chord> chord;
  };
  const Case cases[] = {
      {"Ctrl+Shift+K", kChordCtrl | kChordShift | GLFW_KEY_K},
      {"Shift+Ctrl+K", kChordCtrl | kChordShift | GLFW_KEY_K},
      {"Ctrl+Ctrl+Shift+K", kChordCtrl | kChordShift | GLFW_KEY_K},
      {"Alt+Shift+F12", kChordAlt | kChordShift | GLFW_KEY_F12},
      {"F01", GLFW_KEY_F1},
      {"5", GLFW_KEY_5},
      {"K", GLFW_KEY_K},
      {"F13", std::nullopt},
      {"F0", std::nullopt},
      {"f5", std::nullopt},
      {"Ctrl+k", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+K", std::nullopt},
      {"Ctrl++", std::nullopt},
      {"K+Ctrl", std::nullopt},
      {"Ctrl + K", std::nullopt},
      {"Shift", std::nullopt},
      {"Ctrl+Alt", std::nullopt},
      {"Ctrl+Delete", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShortcut(c.text), c.chord) << c.text;
}

TEST(ShortcutChordTest, FormatsCtrlAltShiftThenTheKey) {
  EXPECT_EQ(FormatShortcut(*ParseShortcut("Shift+Alt+Ctrl+K")), "Ctrl+Alt+Shift+K");
  EXPECT_EQ(FormatShortcut(*ParseShortcut("Alt+F10")), "Alt+F10");
  EXPECT_EQ(FormatShortcut(GLFW_KEY_0), "0");
  // A key without a text form here adds nothing.
  EXPECT_EQ(FormatShortcut(kChordCtrl | GLFW_KEY_SPACE), "Ctrl+");
}

TEST(ShortcutChordTest, ReservesTheSeventeenTableChordsInTableOrder) {
  std::vector<std::string> texts;
  for (const Chord chord : ReservedShortcutChords()) texts.push_back(FormatShortcut(chord));
  EXPECT_EQ(texts, (std::vector<std::string>{"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "Ctrl+Shift+Z",
                                             "Ctrl+Y", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+Shift+V", "Ctrl+A", "Ctrl+G",
                                             "G", "Shift+Z", "Shift+S", "Alt+F4"}));
}

TEST(ShortcutChordTest, TableRowsWithoutALetterOrFunctionKeyHaveNoChord) {
  using application::InputKey;
  EXPECT_FALSE(ToImGuiChord({.key = InputKey::kDelete}));
  EXPECT_FALSE(ToImGuiChord({.key = InputKey::kBackspace}));
  EXPECT_FALSE(ToImGuiChord({.key = InputKey::kPlus, .ctrl = true}));
  EXPECT_EQ(ToImGuiChord({.key = InputKey::kF4, .alt = true}), kChordAlt | GLFW_KEY_F4);
}

TEST(ShortcutChordTest, CommandModifierIsCtrlOrAltOrAFunctionKey) {
  EXPECT_TRUE(HasCommandModifier(*ParseShortcut("Ctrl+K")));
  EXPECT_TRUE(HasCommandModifier(*ParseShortcut("Alt+1")));
  EXPECT_TRUE(HasCommandModifier(*ParseShortcut("Shift+F5")));
  EXPECT_FALSE(HasCommandModifier(*ParseShortcut("Shift+K")));
  EXPECT_FALSE(HasCommandModifier(*ParseShortcut("K")));
}

}  // namespace
}  // namespace gui
