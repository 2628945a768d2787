// Colouring JavaScript line by line: the words, strings and comments of the language, and the state carried from
// line to line so that an edit re-colours only as far as it must.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/detail/CodeText.h"

namespace gui::detail {
namespace {

// One letter per byte: k keyword, n number, s string, p punctuation, i identifier, q known name, c comment, space
// for the rest.
std::string Letters(const CodeLine& line) {
  std::string letters;
  for (const CodeColour colour : line.colours) letters += " knspiqc"[static_cast<size_t>(colour)];
  return letters;
}

TEST(CodeColouring, ColoursTheLanguagesWordsStringsNumbersAndComments) {
  struct Case {
    const char* line;
    const char* letters;
  };
  const Case cases[] = {
      {"const quarvel = Quarvel;", "kkkkk qqqqqqq p iiiiiiip"},
      {"IF if", "ii kk"},
      {"int x", "iii i"},
      {"#include y", " iiiiiii i"},
      {"$el", " ii"},
      {"a = `x ${y}`", "i p ssssssss"},
      {"0x1F 1.5e-3 0b10 7uL", "nnnn nnnnnn nnnn nnn"},
      {"'a\\'b' // c", "ssssss cccc"},
      {"x /* y */ z", "i ccccccc i"},
      {"été", "iiiii"},  // five bytes
  };
  for (const Case& test : cases) {
    CodeText text;
    text.SetText(test.line);
    EXPECT_EQ(Letters(text.Line(0)), test.letters) << test.line;
  }
}

TEST(CodeColouring, TemplateLiteralsAndBlockCommentsCarryAcrossLines) {
  CodeText text;
  text.SetText("a = `one\ntwo (\nthree` + 1\n/* x\ny */ b");
  EXPECT_EQ(Letters(text.Line(0)), "i p ssss");
  EXPECT_EQ(Letters(text.Line(1)), "sssss");
  EXPECT_EQ(Letters(text.Line(2)), "ssssss p n");
  EXPECT_EQ(Letters(text.Line(3)), "cccc");
  EXPECT_EQ(Letters(text.Line(4)), "cccc i");
}

TEST(CodeColouring, AnEditReColoursTheLinesItsCarriedStateReaches) {
  CodeText text;
  text.SetText("a\nb\nc\nd");
  text.Insert({0, 1}, " /*");
  for (int32_t n = 1; n < 4; ++n) EXPECT_EQ(Letters(text.Line(n)), "c") << n;
  text.Insert({2, 1}, "*/");
  EXPECT_EQ(Letters(text.Line(2)), "ccc");
  EXPECT_EQ(Letters(text.Line(3)), "i");
  text.Erase({0, 1}, {0, 4});
  for (int32_t n = 0; n < 4; ++n) EXPECT_NE(Letters(text.Line(n)), "c") << n;
  EXPECT_EQ(Letters(text.Line(2)), "ipp");
}

}  // namespace
}  // namespace gui::detail
