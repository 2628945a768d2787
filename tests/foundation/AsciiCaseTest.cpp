// Tests of ASCII case folding: only A to Z change, whatever the neighbouring bytes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/AsciiCase.h"

namespace {

TEST(AsciiCase, LowersOnlyTheAsciiCapitals) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Model.QRVL", "model.qrvl"},
      {"Content-Type", "content-type"},
      {"@AZ[", "@az["},                                  // the bytes either side of A..Z stay
      {"`az{", "`az{"},                                  // lower case and its neighbours stay
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"},        // É and é: UTF-8 bytes are never lowered
      {std::string("A\0B", 3), std::string("a\0b", 3)},  // a NUL neither stops nor changes
      {"\xC1\xDA", "\xC1\xDA"},                          // Latin-1 capitals are not ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AsciiLower(c.text), c.expected);
  }
}

TEST(AsciiCase, CharacterFormAgreesOnEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : c;
    EXPECT_EQ(AsciiLower(c), expected) << byte;
  }
}

}  // namespace
