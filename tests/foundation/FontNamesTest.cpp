// Family and style names from name tables the tests write.
#include <gtest/gtest.h>

#include "foundation/fonts/FontReader.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

// Windows language id of United States English. Records in another language, such as 0x0407 for
// German, lose to it in the cases below.
constexpr uint32_t kUs = 0x0409;

// A record's four numbers are platform, encoding, language and name id, in the order the name
// table stores them. Name ids 1 and 2 are family and style, and 16 and 17 are their typographic
// forms, which win. Without a usable style record the style becomes "Regular"; without a usable
// family there are no names.
TEST(FontNamesTest, RecordsAreRankedByPlatformAndLanguage) {
  const ByteList roman{'C', 'a', 'f', 0xE9};
  const struct {
    const char* what;
    std::vector<std::pair<std::vector<uint32_t>, ByteList>> records;
    std::optional<FontNames> names;
  } cases[] = {
      {"Macintosh Roman bytes are code points", {{{1, 0, 0, 1}, roman}}, FontNames{"Caf\u00e9", "Regular"}},
      {"United States English beats German",
       {{{3, 1, 0x0407, 1}, Utf16("Schrift")}, {{3, 1, kUs, 1}, Utf16("Type")}},
       FontNames{"Type", "Regular"}},
      {"the first of two equals wins",
       {{{3, 1, kUs, 1}, Utf16("First")}, {{3, 1, kUs, 1}, Utf16("Second")}},
       FontNames{"First", "Regular"}},
      {"Windows beats Macintosh beats Unicode",
       {{{0, 3, 0, 1}, Utf16("Uni")}, {{1, 0, 0, 1}, {'M', 'a', 'c'}}, {{3, 10, 0x0411, 1}, Utf16("Win")}},
       FontNames{"Win", "Regular"}},
      {"blank family is ignored", {{{3, 1, kUs, 1}, Utf16("   ")}}, std::nullopt},
      {"blank family leaves an earlier one",
       {{{1, 0, 0, 1}, {'M', 'a', 'c'}}, {{3, 1, kUs, 1}, Utf16(" \t ")}},
       FontNames{"Mac", "Regular"}},
      {"typographic names win",
       {{{3, 1, kUs, 1}, Utf16("Sans Light")},
        {{3, 1, kUs, 2}, Utf16("Regular")},
        {{3, 1, kUs, 16}, Utf16("Sans")},
        {{3, 1, kUs, 17}, Utf16("Light")}},
       FontNames{"Sans", "Light"}},
      {"family and subfamily",
       {{{3, 1, kUs, 1}, Utf16(" Serif ")}, {{3, 1, kUs, 2}, Utf16("Bold")}},
       FontNames{"Serif", "Bold"}},
      {"other platforms and encodings are ignored",
       {{{3, 2, kUs, 1}, Utf16("X")}, {{1, 1, 0, 1}, {'Y'}}, {{2, 0, 0, 1}, {'Z'}}},
       std::nullopt},
      {"lone surrogates and an odd byte",
       {{{3, 1, kUs, 1}, {0xD8, 0x00, 0x00, 'A', 0xDC, 0x00, 0x00}}},
       FontNames{"\ufffdA\ufffd", "Regular"}},
      {"a surrogate pair", {{{0, 4, 0, 1}, {0xD8, 0x3D, 0xDE, 0x00}}}, FontNames{"\U0001F600", "Regular"}},
  };
  // In the lone surrogate case, 0xD800 and 0xDC00 each become U+FFFD and the seventh byte, half a
  // code unit, is dropped. The pair 0xD83D 0xDE00 joins into U+1F600.
  for (const auto& [what, records, names] : cases) EXPECT_EQ(ReadFontNames(NameTable(records)), names) << what;
}

TEST(FontNamesTest, TruncatedTablesAndStringsOutOfRange) {
  // One record makes a header of 6 bytes, a record of 12, then the 12 bytes of the UTF-16 string.
  const ByteList table = NameTable({{{3, 1, kUs, 1}, Utf16("Family")}});
  // One byte short of the header.
  EXPECT_FALSE(ReadFontNames(ByteList(table.begin(), table.begin() + 5)).has_value());
  // The header is whole, but the record has 11 of its 12 bytes.
  EXPECT_FALSE(ReadFontNames(ByteList(table.begin(), table.begin() + 6 + 11)).has_value());
  // The string runs one byte past the table: the record is skipped, and no family is left.
  EXPECT_FALSE(ReadFontNames(ByteList(table.begin(), table.end() - 1)).has_value());
  // The uncut table is read, so the refusals above come from the cuts alone.
  EXPECT_EQ(ReadFontNames(table)->family, "Family");
}

}  // namespace
}  // namespace fonts::test
