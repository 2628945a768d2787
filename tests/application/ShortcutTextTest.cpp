// Tests of the default shortcut table, the key names and the shortcut texts made from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/DefaultShortcuts.h"
#include "application/commands/ShortcutText.h"
#include "application/input/InputKey.h"
#include "application/input/KeyChord.h"

namespace application {
namespace {

using enum ShortcutCommand;
using enum ShortcutScope;

// The rows use bare codes instead of enumerators, so the numbering is pinned together with the
// names.
TEST(InputKeyNameTest, NamesEveryKeyButTheModifiersAndUnknownCodes) {
  struct Row {
    int32_t code;
    std::string_view name;
  };
  // The digits run from 43, so 9 is 43 + 9 = 52. F4 sits apart at 42, which is why the function
  // keys step from F3 at 55 to F5 at 56; from there F12 is 56 + 7 = 63. Codes below 1 and from 64
  // on have to give an empty name instead of failing.
  const Row rows[] = {
      {-1, ""},   {0, ""},      {1, "+"},   {2, "-"},      {3, "Escape"}, {5, "Backspace"}, {6, "B"},
      {7, "A"},   {21, "Z"},    {31, "W"},  {32, "Space"}, {33, ""},      {34, ""},         {35, ""},
      {36, ""},   {37, "Down"}, {40, "Up"}, {41, "Enter"}, {42, "F4"},    {43, "0"},        {52, "9"},
      {53, "F1"}, {55, "F3"},   {56, "F5"}, {63, "F12"},   {64, ""},      {1000, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(InputKeyName(static_cast<InputKey>(row.code)), row.name);
  }
  // The letter keys, codes 6 to 31, are numbered out of alphabetical order.
  constexpr std::string_view kLetters = "BACEFHLMOPQRSTYZXVGDIJKNUW";
  // The index is the offset from code 6. Z stands at index 15, so code 21 must be Z, in agreement
  // with the table above.
  for (size_t i = 0; i < kLetters.size(); ++i) {
    EXPECT_EQ(InputKeyName(static_cast<InputKey>(6 + i)), kLetters.substr(i, 1)) << "code " << 6 + i;
  }
}

TEST(KeyChordTest, ModifierMaskUsesTheInputEventBits) {
  struct Row {
    KeyChord chord;
    uint32_t mask;
  };
  // Shift counts 1, Ctrl 2 and Alt 4, and the mask is their sum: Ctrl+Shift gives 3, all three
  // give 7. The designators have to keep the order in which KeyChord declares its members, key,
  // ctrl, shift, alt, or the rows do not compile.
  const Row rows[] = {
      {{InputKey::kG}, 0},
      {{.key = InputKey::kZ, .shift = true}, 1},
      {{.key = InputKey::kZ, .ctrl = true}, 2},
      {{.key = InputKey::kF4, .alt = true}, 4},
      {{.key = InputKey::kS, .ctrl = true, .shift = true}, 3},
      {{.key = InputKey::kK, .ctrl = true, .shift = true, .alt = true}, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatKeyChord(row.chord));
    EXPECT_EQ(row.chord.Modifiers(), row.mask);
  }
}

TEST(FormatKeyChordTest, WritesCtrlAltShiftThenTheKeyName) {
  struct Row {
    KeyChord chord;
    std::string text;
  };
  // The text puts Alt before Shift although the struct declares them the other way round. In
  // "Ctrl++" the first plus is the separator and the second is the name of the key.
  const Row rows[] = {
      {{.key = InputKey::kK, .ctrl = true, .shift = true, .alt = true}, "Ctrl+Alt+Shift+K"},
      {{.key = InputKey::kS, .shift = true, .alt = true}, "Alt+Shift+S"},
      {{.key = InputKey::kPlus, .ctrl = true}, "Ctrl++"},
      {{.key = InputKey::kSpace}, "Space"},
      // Keys without a name add nothing after their modifiers.
      {{.key = InputKey::kShift, .shift = true}, "Shift+"},
      {{.key = InputKey::kNone, .ctrl = true}, "Ctrl+"},
      {{.key = static_cast<InputKey>(64), .alt = true}, "Alt+"},
      {{}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatKeyChord(row.chord), row.text);
    // Both functions must agree on every row, the nameless keys included.
    EXPECT_EQ(DisplayKeyChord(row.chord), row.text);
  }
}

TEST(ParseKeyChordTest, ReadsModifiersInAnyOrderThenOneKeyName) {
  struct Row {
    std::string_view text;
    std::optional<KeyChord> chord;
  };
  // Modifiers may repeat and come in any order, but the key comes last and names are
  // case-sensitive. A plus is a key only when it is all that remains: "Ctrl++" leaves "+" and is
  // read, "Ctrl+++" leaves "++" and is refused, and so is "+K".
  const Row rows[] = {
      {"Ctrl+Shift+K", KeyChord{.key = InputKey::kK, .ctrl = true, .shift = true}},
      {"Shift+Ctrl+K", KeyChord{.key = InputKey::kK, .ctrl = true, .shift = true}},
      {"Ctrl+Ctrl+Shift+K", KeyChord{.key = InputKey::kK, .ctrl = true, .shift = true}},
      {"Alt+Shift+F12", KeyChord{.key = InputKey::kF12, .shift = true, .alt = true}},
      {"5", KeyChord{.key = InputKey::k5}},
      {"Delete", KeyChord{.key = InputKey::kDelete}},
      {"Ctrl++", KeyChord{.key = InputKey::kPlus, .ctrl = true}},
      {"+", KeyChord{.key = InputKey::kPlus}},
      {"Shift+-", KeyChord{.key = InputKey::kMinus, .shift = true}},
      {"F01", std::nullopt},
      {"F13", std::nullopt},
      {"f5", std::nullopt},
      {"Ctrl+k", std::nullopt},
      {"ctrl+K", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"+K", std::nullopt},
      {"Ctrl+++", std::nullopt},
      {"K+Ctrl", std::nullopt},
      {"Ctrl + K", std::nullopt},
      {"Shift", std::nullopt},
      {"Ctrl+Alt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Comparing optionals keeps a refusal apart from a default chord. FormatKeyChord writes
    // KeyChord{} as an empty text, yet an empty text reads back as no chord.
    EXPECT_EQ(ParseKeyChord(row.text), row.chord);
  }
}

// Every text the program writes, the default table's included, reads back as the chord it was written from.
TEST(ParseKeyChordTest, ReadsBackEveryNamedKeyUnderEveryModifierSet) {
  for (int32_t code = 1; code < 256; ++code) {
    const auto key = static_cast<InputKey>(code);
    // A nameless key is written as its modifiers alone, such as "Ctrl+", which the parser refuses,
    // so it cannot make the round trip.
    if (InputKeyName(key).empty()) continue;
    for (uint32_t mask = 0; mask < 8; ++mask) {
      // The mask only counts through the eight combinations. Its bits are not those of
      // Modifiers(): here bit 0 is Ctrl, there it is Shift.
      const KeyChord chord{.key = key, .ctrl = (mask & 1) != 0, .shift = (mask & 2) != 0, .alt = (mask & 4) != 0};
      EXPECT_EQ(ParseKeyChord(FormatKeyChord(chord)), chord) << FormatKeyChord(chord);
    }
  }
}

// The text is neither parsed nor put in order: "Shift+Ctrl+K" keeps its order, and "Ctrl+" and
// "ctrl+k", which ParseKeyChord refuses, come back unchanged.
TEST(DisplayShortcutTest, ShowsTextsAsTyped) {
  for (const std::string_view text : {"", "Ctrl+", "Ctrl+Shift+K", "Shift+Ctrl+K", "Delete", "Ctrl", "ctrl+k"}) {
    EXPECT_EQ(DisplayShortcut(text), text);
  }
}

TEST(DefaultShortcutsTest, RowsInTheirFixedOrder) {
  struct Row {
    ShortcutCommand command;
    std::string text;
    ShortcutScope scope;
    bool hidden;
  };
  // Position counts, as rows are compared by index. Redo and Delete have two rows each, so 19 rows
  // serve 17 commands.
  const std::vector<Row> expected = {
      {kNew, "Ctrl+N", kInterface, false},
      {kOpen, "Ctrl+O", kInterface, false},
      {kSave, "Ctrl+S", kInterface, false},
      {kSaveAs, "Ctrl+Shift+S", kInterface, false},
      {kUndo, "Ctrl+Z", kInterface, false},
      {kRedo, "Ctrl+Shift+Z", kInterface, true},
      {kRedo, "Ctrl+Y", kInterface, false},
      {kCut, "Ctrl+X", kViewport, false},
      {kCopy, "Ctrl+C", kViewport, false},
      {kPaste, "Ctrl+V", kViewport, false},
      {kPasteInPlace, "Ctrl+Shift+V", kViewport, false},
      {kSelectAll, "Ctrl+A", kViewport, false},
      {kMakeGroup, "Ctrl+G", kViewport, false},
      {kMakeComponent, "G", kViewport, false},
      {kDelete, "Delete", kViewport, false},
      {kDelete, "Backspace", kViewport, false},
      {kZoomExtents, "Shift+Z", kViewport, false},
      {kSearchCommands, "Shift+S", kInterface, false},
      {kCloseWindow, "Alt+F4", kSystem, false},
  };
  const std::span<const DefaultShortcut> table = DefaultShortcuts();
  // This has to stop the test on a mismatch, because the loop indexes `expected` by the size of
  // the table.
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].command, expected[i].command);
    EXPECT_EQ(FormatKeyChord(table[i].chord), expected[i].text);
    EXPECT_EQ(table[i].scope, expected[i].scope);
    EXPECT_EQ(table[i].hidden, expected[i].hidden);
  }
}

TEST(DefaultShortcutTextTest, JoinsTheListedRowsOfACommand) {
  struct Row {
    ShortcutCommand command;
    std::string text;
  };
  // A command's visible rows are joined with " / " in table order, so Delete comes before
  // Backspace. The codes 17 and -1 have no rows and give an empty text.
  const Row rows[] = {
      {kNew, "Ctrl+N"},
      {kOpen, "Ctrl+O"},
      {kSave, "Ctrl+S"},
      {kSaveAs, "Ctrl+Shift+S"},
      {kUndo, "Ctrl+Z"},
      {kRedo, "Ctrl+Y"},  // its Ctrl+Shift+Z row is hidden
      {kCut, "Ctrl+X"},
      {kCopy, "Ctrl+C"},
      {kPaste, "Ctrl+V"},
      {kPasteInPlace, "Ctrl+Shift+V"},
      {kSelectAll, "Ctrl+A"},
      {kMakeGroup, "Ctrl+G"},
      {kMakeComponent, "G"},
      {kDelete, "Delete / Backspace"},
      {kZoomExtents, "Shift+Z"},
      {kSearchCommands, "Shift+S"},
      {kCloseWindow, "Alt+F4"},
      {static_cast<ShortcutCommand>(17), ""},
      {static_cast<ShortcutCommand>(-1), ""},
  };
  for (const Row& row : rows) {
    // The trace prints the number, which also works for the two codes that have no row.
    SCOPED_TRACE(static_cast<int32_t>(row.command));
    EXPECT_EQ(DefaultShortcutText(row.command), row.text);
  }
}

}  // namespace
}  // namespace application
