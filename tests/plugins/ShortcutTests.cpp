// Plugin shortcuts: their one normal form, and which command keeps a chord that two ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/extensions/PluginShortcuts.h"

namespace plugins {
namespace {

// The normal form orders the modifiers Ctrl, Alt, Shift and writes the key in capitals, so texts
// that mean the same chord become equal strings. "shift+alt+f2" becomes "Alt+Shift+F2". Function
// keys are accepted without a modifier.
TEST(PluginShortcut, NormalisesAcceptedTexts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ctrl+Shift+K", "Ctrl+Shift+K"},
      {"ctrl+k", "Ctrl+K"},
      {"ALT+1", "Alt+1"},
      {"f5", "F5"},
      {"Shift+F12", "Shift+F12"},
      {"Shift+Ctrl+Alt+F1", "Ctrl+Alt+Shift+F1"},
      {"shift+alt+f2", "Alt+Shift+F2"},
      {"F10", "F10"},
      {"Ctrl+0", "Ctrl+0"},
  };
  for (const auto& [text, normal] : cases) {
    const auto shortcut = NormalizeShortcut(text);
    ASSERT_TRUE(shortcut) << text;
    EXPECT_EQ(*shortcut, normal);
  }
}

// The texts cover a letter or digit without Ctrl or Alt, a repeated modifier, a key that isn't
// last, two keys, function numbers outside 1 to 12 or with a leading zero, and empty parts or
// spaces. The error quotes the text unchanged, so authors can find it in their code.
TEST(PluginShortcut, RefusesOtherTextsNamingThemAsWritten) {
  for (const char* text :
       {"K", "Shift+K", "1", "Ctrl", "Ctrl+Ctrl+K", "K+Ctrl", "Ctrl+K+L", "Ctrl+F13", "Ctrl+F0", "Ctrl+F01",
        "Ctrl+Space", "Ctrl++", "Ctrl+ K", "Control+K", "", "+K", "Ctrl+K+", "Ctrl+\xC3\xA9"}) {
    const auto shortcut = NormalizeShortcut(text);
    ASSERT_FALSE(shortcut) << text;
    EXPECT_EQ(shortcut.error(), "'" + std::string(text) +
                                    "' is not a shortcut: use Ctrl, Alt or Shift with a letter, digit or F1 to F12, "
                                    "such as \"Ctrl+Shift+K\"; letters and digits need Ctrl or Alt");
  }
}

PluginCommand Command(std::string title, std::string shortcut) {
  // The id is copied before the title is moved from, which holds because members are initialised
  // in the order written. With the two swapped, the id would be taken from a moved-from string.
  return {.id = title, .title = std::move(title), .shortcut = std::move(shortcut)};
}

// Priority goes to the application's own chords first, then to plugins in the order of the claims,
// then to the commands within a plugin.
TEST(ShortcutClashes, DefaultsWinThenTheEarlierClaimant) {
  // Pick and Again want the same chord within one plugin, and Print shares one with Publish in the
  // other. Plain asks for none and so appears in no message.
  std::vector<PluginCommand> first = {Command("Save Copy", "Ctrl+S"),  Command("Quit", "Alt+F4"),
                                      Command("Pick", "Ctrl+Shift+K"), Command("Plain", ""),
                                      Command("Print", "Ctrl+Alt+P"),  Command("Again", "Ctrl+Shift+K")};
  std::vector<PluginCommand> second = {Command("Publish", "Ctrl+Alt+P"), Command("Grab", "G")};
  // The claims refer to the vectors and don't copy them, so the resolver's changes can be read
  // from first and second afterwards.
  const std::vector<extensions::ShortcutClaims> claims = {{"First", first}, {"Second", second}};
  EXPECT_EQ(extensions::ResolveShortcutClashes(claims),
            (std::vector<std::string>{"First can't use Ctrl+S for Save Copy: it is already taken",
                                      "First can't use Alt+F4 for Quit: it is already taken",
                                      "First can't use Ctrl+Shift+K for Again: it is already taken",
                                      "Second can't use Ctrl+Alt+P for Publish: it is already taken",
                                      "Second can't use G for Grab: it is already taken"}));
  // A command that loses has its shortcut emptied, while winners such as Pick keep theirs.
  EXPECT_EQ(first[0].shortcut, "");
  EXPECT_EQ(first[2].shortcut, "Ctrl+Shift+K");
  EXPECT_EQ(first[4].shortcut, "Ctrl+Alt+P");
  EXPECT_EQ(first[5].shortcut, "");
  EXPECT_EQ(second[0].shortcut, "");

  // With the first plugin gone, the chord goes to the second at the next pass.
  second[0].shortcut = "Ctrl+Alt+P";
  // Takes just Publish, because Grab's G belongs to the application and would bring a message in
  // any pass.
  const std::vector<extensions::ShortcutClaims> alone = {{"Second", std::span(second).first(1)}};
  EXPECT_TRUE(extensions::ResolveShortcutClashes(alone).empty());
  EXPECT_EQ(second[0].shortcut, "Ctrl+Alt+P");
}

// The 19 chords all differ, so no two commands clash with each other. As many messages as commands
// therefore means that each chord was refused as a default. G and Delete are here although a
// plugin could not write them as a shortcut.
TEST(ShortcutClashes, EveryDefaultChordIsTaken) {
  std::vector<PluginCommand> commands;
  for (const char* chord :
       {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y", "Ctrl+X", "Ctrl+C", "Ctrl+V",
        "Ctrl+Shift+V", "Ctrl+A", "Ctrl+G", "G", "Delete", "Backspace", "Shift+Z", "Shift+S", "Alt+F4"}) {
    commands.push_back(Command(chord, chord));
  }
  const std::vector<extensions::ShortcutClaims> claims = {{"P", commands}};
  EXPECT_EQ(extensions::ResolveShortcutClashes(claims).size(), commands.size());
}

}  // namespace
}  // namespace plugins
