// The CFF checks on tiny CFF tables built with one part bent for each refusal, and on the installed Inter face.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/files/WholeFile.h"
#include "foundation/fonts/FontFace.h"
#include "foundation/fonts/FontReader.h"
#include "foundation/fonts/TextOutlines.h"
#include "support/TinyFont.h"

namespace fonts::test {
namespace {

// A DICT integer in its five-byte form, so that a DICT's size does not depend on the offsets it holds.
void PutInt(ByteList& dict, uint32_t value) {
  dict.push_back(29);
  PutU32(dict, value);
}

struct FontDictArray {
  std::vector<ByteList> dicts;
  ByteList select;  // the FDSelect data, placed right after the FDArray
};

// The parts of a tiny CFF table; each test bends one.
struct CffParts {
  ByteList topPrefix;                             // raw operators put before the generated ones of the Top DICT
  std::vector<ByteList> charstrings{{14}, {14}};  // two glyphs, each an endchar
  std::optional<ByteList> privateDict = ByteList{};
  std::optional<ByteList> subrs = CffIndex({{11}});  // one subroutine, a return; placed after the Private DICT
  std::optional<FontDictArray> fdArray;
  bool charstringsAsReal = false;
  std::optional<uint32_t> privateOffsetShift;  // added to the Private DICT's offset
};

ByteList BuildCff(const CffParts& parts) {
  ByteList privateDict = parts.privateDict.value_or(ByteList{});
  if (parts.privateDict && parts.subrs) {
    // The Subrs offset is relative to the Private DICT and points just past it.
    PutInt(privateDict, uint32_t(privateDict.size() + 6));
    privateDict.push_back(19);
  }
  const auto topDict = [&](uint32_t charstrings, uint32_t privateAt, uint32_t fdArrayAt, uint32_t fdSelectAt) {
    ByteList dict = parts.topPrefix;
    if (parts.charstringsAsReal) {
      dict.insert(dict.end(), {30, 0x1F, 0xFF, 0xFF, 0xFF});  // a real number of the same length
    } else {
      PutInt(dict, charstrings);
    }
    dict.push_back(17);
    if (parts.privateDict) {
      PutInt(dict, uint32_t(privateDict.size()));
      PutInt(dict, privateAt);
      dict.push_back(18);
    }
    if (parts.fdArray) {
      PutInt(dict, fdArrayAt);
      dict.insert(dict.end(), {12, 36});
      PutInt(dict, fdSelectAt);
      dict.insert(dict.end(), {12, 37});
    }
    return dict;
  };
  const ByteList header{1, 0, 4, 1};
  const ByteList name = CffIndex({{'T'}}), strings = CffIndex({}), global = CffIndex({});
  const ByteList charstrings = CffIndex(parts.charstrings);
  const ByteList fdArray = parts.fdArray ? CffIndex(parts.fdArray->dicts) : ByteList{};
  const size_t topIndexSize = CffIndex({topDict(0, 0, 0, 0)}).size();
  const uint32_t charstringsAt = uint32_t(header.size() + name.size() + topIndexSize + strings.size() + global.size());
  const uint32_t privateAt = charstringsAt + uint32_t(charstrings.size());
  const ByteList subrs = parts.privateDict && parts.subrs ? *parts.subrs : ByteList{};
  const uint32_t fdArrayAt = privateAt + uint32_t(privateDict.size() + subrs.size());
  const uint32_t fdSelectAt = fdArrayAt + uint32_t(fdArray.size());
  ByteList cff = header;
  for (const ByteList& part :
       {name,
        CffIndex({topDict(charstringsAt, privateAt + parts.privateOffsetShift.value_or(0), fdArrayAt, fdSelectAt)}),
        strings, global, charstrings, privateDict, subrs, fdArray}) {
    cff.insert(cff.end(), part.begin(), part.end());
  }
  if (parts.fdArray) cff.insert(cff.end(), parts.fdArray->select.begin(), parts.fdArray->select.end());
  return cff;
}

// FDSelect format 3 with ranges of (first glyph, font DICT) and the sentinel.
ByteList Ranges(std::vector<std::pair<uint32_t, uint8_t>> ranges, uint32_t sentinel) {
  ByteList select{3};
  PutU16(select, uint32_t(ranges.size()));
  for (const auto& [first, dict] : ranges) {
    PutU16(select, first);
    select.push_back(dict);
  }
  PutU16(select, sentinel);
  return select;
}

TEST(FontCffTest, IndexFraming) {
  const struct {
    ByteList bytes;
    uint64_t offset;
    std::optional<uint32_t> count;
  } cases[] = {
      {{0, 0}, 0, 0},                                 // an empty INDEX is two bytes
      {{9, 0, 0}, 1, 0},                              // at an offset
      {{0}, 0, std::nullopt},                         // count cut short
      {{0, 1}, 0, std::nullopt},                      // offset size missing
      {{0, 1, 0, 1, 2, 'a'}, 0, std::nullopt},        // offset size 0
      {{0, 1, 5, 1, 2, 'a'}, 0, std::nullopt},        // offset size 5
      {{0, 2, 1, 1, 2}, 0, std::nullopt},             // offset array past the end
      {{0, 1, 1, 1, 0}, 0, std::nullopt},             // last offset 0
      {{0, 1, 1, 1, 3, 'a'}, 0, std::nullopt},        // data past the end
      {{0, 1, 1, 1, 2, 'a'}, 0, 1},                   // one entry of one byte
      {{0, 2, 2, 0, 1, 0, 2, 0, 3, 'a', 'b'}, 0, 2},  // two-byte offsets
      {{0, 0}, 1, std::nullopt},                      // past the end
  };
  for (const auto& [bytes, offset, count] : cases) {
    EXPECT_EQ(CheckCffIndex(bytes, offset), count) << testing::PrintToString(bytes) << " at " << offset;
  }
  EXPECT_EQ(CheckCffIndex(CffIndex({{1, 2}, {3}}, 3), 0), 2u);
}

TEST(FontCffTest, OutlineStructures) {
  const auto fdArray = [](ByteList select, std::vector<ByteList> dicts = {{}, {}}) {
    return FontDictArray{std::move(dicts), std::move(select)};
  };
  ByteList privateBeyondTable;
  PutInt(privateBeyondTable, 5);
  PutInt(privateBeyondTable, 100000);
  privateBeyondTable.push_back(18);
  // Subroutine i calls subroutine i + 1 twenty times, nine deep: far more steps than any glyph takes.
  std::vector<ByteList> fanOut;
  for (uint8_t level = 0; level < 9; ++level) {
    ByteList subr;
    for (int call = 0; call < 20; ++call) subr.insert(subr.end(), {uint8_t(139 - 107 + level + 1), 10});
    subr.push_back(11);
    fanOut.push_back(subr);
  }
  fanOut.push_back({11});
  // 49 numbers: the library gives up on the glyph at the 49th, before its stem hint and hint mask.
  ByteList overflow(49, 139);
  overflow.insert(overflow.end(), {1, 19});
  const struct {
    const char* what;
    CffParts parts;
    uint32_t glyphs;
    bool passes;
  } cases[] = {
      {"plain", {}, 2, true},
      {"fewer charstrings than glyphs", {}, 3, false},
      {"no Private DICT", {.privateDict = std::nullopt}, 2, true},
      {"Private DICT without Subrs", {.subrs = std::nullopt}, 2, true},
      {"Private DICT past the table", {.privateOffsetShift = 1000}, 2, false},
      {"Subrs INDEX with offset size 5", {.subrs = ByteList{0, 1, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 11}}, 2, false},
      {"Subrs INDEX past the table", {.subrs = ByteList{0, 9, 1}}, 2, false},
      {"Private DICT holding byte 255", {.privateDict = ByteList{255, 0, 0, 0, 0, 20}}, 2, false},
      {"real CharStrings offset", {.charstringsAsReal = true}, 2, false},
      {"real operand of another operator", {.topPrefix = {30, 0x1F, 12, 7}}, 2, true},
      {"integer forms of every length", {.topPrefix = {139, 247, 0, 251, 0, 28, 0, 1, 29, 0, 0, 0, 1, 12, 7}}, 2, true},
      {"operand byte 31", {.topPrefix = {31, 12, 7}}, 2, false},
      {"operand byte 255", {.topPrefix = {255, 0, 0, 0, 0, 12, 7}}, 2, false},
      {"CFF charstrings type", {.topPrefix = {141, 12, 6}}, 2, true},
      {"real charstring type", {.topPrefix = {30, 0x2F, 12, 6}}, 2, false},
      {"font DICTs with format 3 selector", {.fdArray = fdArray(Ranges({{0, 0}, {1, 1}}, 2))}, 2, true},
      {"format 3 selector leaving a glyph out", {.fdArray = fdArray(Ranges({{0, 0}}, 1))}, 2, false},
      {"format 3 selector not starting at 0", {.fdArray = fdArray(Ranges({{1, 0}}, 2))}, 2, false},
      {"format 3 ranges past the table", {.fdArray = fdArray({3, 0, 9, 0, 0, 0})}, 2, false},
      {"selector beyond the font DICTs", {.fdArray = fdArray(Ranges({{0, 2}}, 2))}, 2, false},
      {"format 0 selector", {.fdArray = fdArray({0, 1, 0})}, 2, true},
      {"format 0 selector cut short", {.fdArray = fdArray({0, 1})}, 2, false},
      {"format 0 selector beyond the font DICTs", {.fdArray = fdArray({0, 0, 2})}, 2, false},
      {"selector format 1", {.fdArray = fdArray({1, 0, 0})}, 2, false},
      {"selector past the table", {.fdArray = fdArray({})}, 2, false},
      {"font DICT holding byte 31", {.fdArray = fdArray({0, 0, 0}, {{31, 12, 7}})}, 2, false},
      {"font DICT's Private DICT past the table", {.fdArray = fdArray({0, 0, 0}, {privateBeyondTable})}, 2, false},
      // Glyph programs: a stem hint of two numbers makes a hint mask one byte long.
      {"hint mask inside its glyph", {.charstrings = {{139, 139, 1, 19, 0xFF, 14}, {14}}}, 2, true},
      {"hint mask past the glyph's end", {.charstrings = {{14}, {139, 139, 1, 19}}}, 2, false},
      {"hint mask past a subroutine's end",
       {.charstrings = {{32, 10, 14}, {14}}, .subrs = CffIndex({{139, 139, 1, 19}})},
       2,
       false},
      {"hint mask after a missing subroutine", {.charstrings = {{33, 10, 139, 139, 1, 19}, {14}}}, 2, true},
      {"hint mask after a stack overflow", {.charstrings = {overflow, {14}}}, 2, true},
      {"subroutine calling itself", {.charstrings = {{32, 10, 14}, {14}}, .subrs = CffIndex({{32, 10, 11}})}, 2, true},
      {"glyph running too long", {.charstrings = {{32, 10, 14}, {14}}, .subrs = CffIndex(fanOut, 2)}, 2, false},
  };
  for (const auto& [what, parts, glyphs, passes] : cases) {
    EXPECT_EQ(CheckCffOutlines(BuildCff(parts), glyphs), passes) << what;
  }
}

TEST(FontCffTest, TopDictIndexMustHoldTheTopDict) {
  const ByteList good = BuildCff({});
  ASSERT_TRUE(CheckCffOutlines(good, 2));
  // Header (4 bytes) and Name INDEX (6 bytes) come first; an empty Top DICT INDEX in their place is refused.
  ByteList empty(good.begin(), good.begin() + 10);
  empty.insert(empty.end(), {0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(CheckCffOutlines(empty, 0));
  EXPECT_FALSE(CheckCffOutlines(ByteList(good.begin(), good.begin() + 12), 0)) << "Top DICT INDEX cut short";
  EXPECT_FALSE(CheckCffOutlines(ByteList{1, 0}, 0));
}

// A CFF face whose glyph 1, mapped to "A", draws a triangle: it opens, with its CFF buffers cut to the table, and
// outlines; one glyph more than the CharStrings hold makes it damaged.
TEST(FontCffTest, TinyCffFaceOpensAndOutlines) {
  const auto cffFace = [](uint32_t glyphs) {
    std::vector<TinyGlyph> tiny(glyphs, TinyGlyph{{}, 500});
    tiny[1].character = 'A';
    std::vector<FontTable> tables = TinyFaceTables({.glyphs = tiny});
    std::erase_if(tables, [](const FontTable& table) { return table.tag == "glyf" || table.tag == "loca"; });
    // 0 0 rmoveto, 100 0 rlineto, -50 100 rlineto, endchar.
    tables.push_back({"CFF ", BuildCff({.charstrings = {{14}, {139, 139, 21, 239, 139, 5, 89, 239, 5, 14}}})});
    return BuildFace(tables);
  };
  const ByteList bytes = cffFace(2);
  const auto face = OpenInstalledFace(bytes, 0);
  ASSERT_NE(face, nullptr);
  const size_t cffSize = BuildCff({.charstrings = {{14}, {139, 139, 21, 239, 139, 5, 89, 239, 5, 14}}}).size();
  EXPECT_EQ(face->info.cff.size, int(cffSize));
  EXPECT_LE(face->info.subrs.data + face->info.subrs.size, face->info.cff.data + cffSize);
  const int glyph = stbtt_FindGlyphIndex(&face->info, 'A');
  EXPECT_EQ(glyph, 1);
  EXPECT_EQ(FlattenGlyph(*face, glyph, 1), (std::vector<Contour>{{{0, 0}, {100, 0}, {50, 100}}}));
  EXPECT_EQ(OpenInstalledFace(cffFace(3), 0), nullptr);
}

// Outlines may close with more than one segment ending on the start point, or hold segments of no length; a contour
// still never repeats a point, its last one included.
TEST(FontCffTest, ContoursNeverRepeatAPoint) {
  // 0 0 rmoveto, 100 0 rlineto, -50 100 rlineto, -50 -100 rlineto back to the start.
  const ByteList triangle = {139, 139, 21, 239, 139, 5, 89, 239, 5, 89, 39, 5};
  const auto then = [&](const ByteList& more) {
    ByteList charstring = triangle;
    charstring.insert(charstring.end(), more.begin(), more.end());
    return charstring;
  };
  struct Case {
    const char* name;
    ByteList charstring;
  };
  const Case cases[] = {
      {"closed, then a line of no length", then({139, 139, 5, 14})},
      {"closed, then a curve of no length", then({139, 139, 139, 139, 139, 139, 8, 14})},
      {"a line of no length inside", {139, 139, 21, 239, 139, 5, 139, 139, 5, 89, 239, 5, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TinyGlyph> tiny(2, TinyGlyph{{}, 500});
    tiny[1].character = 'A';
    std::vector<FontTable> tables = TinyFaceTables({.glyphs = tiny});
    std::erase_if(tables, [](const FontTable& table) { return table.tag == "glyf" || table.tag == "loca"; });
    tables.push_back({"CFF ", BuildCff({.charstrings = {{14}, c.charstring}})});
    const ByteList bytes = BuildFace(tables);
    const auto face = OpenInstalledFace(bytes, 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(FlattenGlyph(*face, 1, 1), (std::vector<Contour>{{{0, 0}, {100, 0}, {50, 100}}}));
  }
}

std::vector<uint8_t> ReadInter() {
  const std::string bytes = ReadFileToString("/usr/share/fonts/opentype/inter/Inter-Regular.otf");
  return {bytes.begin(), bytes.end()};
}

// The installed Inter has CFF outlines: they pass with its glyph count, not with one more glyph than its
// CharStrings hold, and the face opens with every CFF buffer inside the table.
TEST(FontCffTest, InstalledCffFace) {
  const std::vector<uint8_t> bytes = ReadInter();
  const auto info = ValidateFace(bytes, 0);
  ASSERT_TRUE(info.has_value());
  ASSERT_FALSE(info->cff.empty());
  EXPECT_TRUE(CheckCffOutlines(info->cff, info->glyphCount));
  EXPECT_FALSE(CheckCffOutlines(info->cff, info->glyphCount + 1));

  const auto face = OpenInstalledFace(bytes, 0);
  ASSERT_NE(face, nullptr);
  const auto* start = face->bytes.data() + (info->cff.data() - bytes.data());
  EXPECT_EQ(face->info.cff.data, start);
  EXPECT_EQ(face->info.cff.size, int(info->cff.size()));
  for (const stbtt__buf& buffer : {face->info.charstrings, face->info.gsubrs, face->info.subrs}) {
    EXPECT_GE(buffer.data, start);
    EXPECT_LE(buffer.data + buffer.size, start + info->cff.size());
  }
  EXPECT_EQ(face->info.gpos, 0);
  stbtt_vertex* vertices = nullptr;
  EXPECT_GT(stbtt_GetGlyphShape(&face->info, stbtt_FindGlyphIndex(&face->info, 'B'), &vertices), 0);
  stbtt_FreeShape(&face->info, vertices);
}

}  // namespace
}  // namespace fonts::test
