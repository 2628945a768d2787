// Tests of the UTF-8 helpers: code point counts, white-space trimming and well-formedness.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Utf8.h"

namespace {

// Each byte that isn't of the form 10xxxxxx counts as one, with no check that the sequence is
// whole. The mixed row has 9 bytes, of which 2 in the euro sign and 3 in the emoji are
// continuation bytes, leaving 4. For the same reason a lone lead byte counts 1 and stray
// continuation bytes add nothing.
TEST(Utf8, CountSkipsContinuationBytesOnly) {
  struct Case {
    std::string text;
    size_t expected;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9", 1},  // é
      {"a\xE2\x82\xAC"
       "b\xF0\x9F\x98\x80",
       4},               // a € b 😀
      {"\xC3", 1},       // stray lead byte
      {"\x80\x80x", 1},  // stray continuation bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CountUtf8CodePoints(c.text), c.expected);
  }
}

TEST(Utf8, TrimRemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"only white space", " \t\r\n\v\f\xC2\xA0\xE3\x80\x80", ""},
      {"ASCII", "  a b  ", "a b"},
      {"no-break space, ideographic space, byte order mark", "\xC2\xA0\xE3\x80\x80\xEF\xBB\xBFx\xEF\xBB\xBF\xC2\xA0",
       "x"},
      {"ogham, en quad to hair space, separators", "\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8Ax\xE2\x80\xA8\xE2\x80\xA9",
       "x"},
      {"narrow no-break and medium mathematical space", "\xE2\x80\xAFx\xE2\x81\x9F", "x"},
      {"next line is kept", "\xC2\x85x\xC2\x85", "\xC2\x85x\xC2\x85"},
      {"zero width space is kept", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
      {"inner white space is kept", " a\xC2\xA0\tb ", "a\xC2\xA0\tb"},
      // ASCII letters whose low six bits look like white space stay letters.
      {"letters I to M and backtick", "IJKLM`", "IJKLM`"},
      {"trailing lone lead byte stops the back scan", " a \xC3", "a \xC3"},
      {"trailing lone continuation byte stops the back scan", " a \x80", "a \x80"},
      {"truncated sequence stops the front scan", "\xE3\x80", "\xE3\x80"},
      {"malformed sequence stops the front scan", " \xE3\x80x ", "\xE3\x80x"},
      {"overlong white space is trimmed", "\xC0\xA0x\xC0\xA0", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimUtf8WhiteSpace(c.text), c.expected);
  }
}

TEST(Utf8, ValidityRefusesMalformedSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // The NUL row passes a length because construction from a plain literal would end at the NUL.
  // The lead byte and the letter a are separate literals because a is a hex digit and would join
  // the escape. The refused rows sit next to limits: E0 9F BF carries 0x7FF, which fits two bytes,
  // and F4 90 80 80 carries 0x110000, one past the largest code point.
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII with NUL", std::string("a\0b", 3), true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"largest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation byte", "\x80", false},
      {"truncated sequence", "\xE2\x82", false},
      {"lead byte followed by ASCII",
       "\xC3"
       "a",
       false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F8", "\xF8\x88\x80\x80\x80", false},
      {"byte FF", "\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

// One U+FFFD (EF BF BD) stands for each bad byte, not each bad sequence, so the cut-short E2 82
// becomes two. Scanning resumes at the very next byte, which is how C3 C3 A9 loses only its first
// byte and keeps the é.
TEST(Utf8, RepairReplacesEachMalformedByte) {
  struct Case {
    const char* name;
    std::string text;
    std::string repaired;
  };
  const Case cases[] = {
      {"valid text is kept", "Li\xC3\xA8ge \xF0\x9F\x98\x80", "Li\xC3\xA8ge \xF0\x9F\x98\x80"},
      {"a Latin-1 byte", "Li\xE8ge", "Li\xEF\xBF\xBDge"},
      {"a sequence cut short at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80z", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a valid sequence after a bad lead", "\xC3\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string repaired = RepairUtf8(c.text);
    EXPECT_EQ(repaired, c.repaired);
    EXPECT_TRUE(IsValidUtf8(repaired));
  }
}

TEST(Utf8, DecodingReadsWhatRepairKeeps) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string code_points;
  };
  const Case cases[] = {
      {"ASCII and longer sequences", "a\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E8\u20AC\U0001F600"},
      {"a Latin-1 byte", "Li\xE8ge", U"Li\uFFFDge"},
      {"a sequence cut short at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
      {"an overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"a valid sequence after a bad lead", "\xC3\xC3\xA9", U"\uFFFD\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u32string decoded;
    // The call moves `at` forward itself. It must pass at least one byte even on malformed input,
    // or this loop would never end: for "a\xE2\x82" `at` goes 0, 1, 2, 3.
    for (size_t at = 0; at < c.text.size();) decoded.push_back(NextUtf8CodePoint(c.text, at));
    EXPECT_EQ(decoded, c.code_points);
  }
}

TEST(Utf8, EncodingWritesEachLengthAndReplacesWhatHasNoForm) {
  struct Case {
    char32_t code;
    std::string bytes;
  };
  // Pairs of rows straddle each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
  // 0x10000. Surrogates and values past 0x10FFFF come out as U+FFFD.
  const Case cases[] = {
      {U'a', "a"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},  // a surrogate
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
  };
  for (const Case& c : cases) {
    // Starting from a non-empty string shows that the bytes are appended and what was there stays.
    std::string out = "x";
    AppendUtf8(out, c.code);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.code);
    EXPECT_TRUE(IsValidUtf8(out));
  }
}

}  // namespace
