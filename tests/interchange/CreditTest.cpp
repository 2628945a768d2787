// The display line of a credit, its JSON text and parsing it back.
#include <gtest/gtest.h>

#include "interchange/materialfile/Credit.h"

namespace materialfile {
namespace {

// Checks a credit's three forms: the line shown to users, the JSON text, and the credit parsed
// back from it. An author equal to the source is not repeated in the line, empty parts leave no
// separator, and the two web addresses are not shown.
TEST(CreditTest, DisplayLineJoinsSourceAuthorsAndLicence) {
  const struct {
    Credit credit;
    std::string line;
  } cases[] = {
      {{.source = "Studio", .authors = {"Ann", "Bo"}, .license = "CC0"}, "Studio \u00b7 Ann, Bo \u00b7 CC0"},
      {{.source = "Studio", .authors = {"Studio"}}, "Studio"},
      {{.source = "Studio", .authors = {"Studio", "Ann"}, .license = "CC0"}, "Studio \u00b7 Ann \u00b7 CC0"},
      {{.authors = {"Ann"}}, "Ann"},
      {{.license = "CC-BY"}, "CC-BY"},
      {{.url = "https://a.example", .license_url = "https://b.example"}, ""},
  };
  for (const auto& [credit, line] : cases) EXPECT_EQ(FormatCredit(credit), line);
}

TEST(CreditTest, TextIsCompactSortedAndKeepsUtf8) {
  EXPECT_EQ(CreditToJsonText({}), "{}");
  const Credit credit{
      .source = "Bois \u00e9tag\u00e9", .url = "u", .authors = {"A"}, .license = "L", .license_url = "lu"};
  // Keys come out in alphabetical order, not in the order of the struct's fields, and accented
  // letters stay as they are instead of becoming escapes.
  EXPECT_EQ(CreditToJsonText(credit),
            "{\"authors\":[\"A\"],\"license\":\"L\",\"license_url\":\"lu\",\"source\":\"Bois \u00e9tag\u00e9\","
            "\"url\":\"u\"}");
  EXPECT_EQ(ParseCredit(CreditToJsonText(credit)), credit);
}

TEST(CreditTest, TextOfBytesThatAreNotUtf8IsWrittenWithReplacementCharacters) {
  // FF never occurs in UTF-8, and ED A0 80 encodes a surrogate, which UTF-8 forbids.
  const Credit credit{.source = "Oak \xFF", .authors = {"\xED\xA0\x80"}};
  const std::string text = CreditToJsonText(credit);
  const auto parsed = ParseCredit(text);
  ASSERT_TRUE(parsed.has_value()) << text;
  EXPECT_EQ(parsed->source, "Oak \ufffd");
}

TEST(CreditTest, ParsingRefusesWhatIsNotAnObjectAndSkipsBadMembers) {
  for (const std::string_view text : {"[]", "3", "{\"source\":", "", "\"text\""}) {
    const auto parsed = ParseCredit(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), "The credit isn't a JSON object");
  }
  EXPECT_TRUE(ParseCredit("{}")->IsEmpty());
  // A member of the wrong type is dropped by itself, so the licence survives.
  const auto parsed = ParseCredit(R"({"authors":"Ann","source":7,"license":"CC0","extra":1})");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, Credit{.license = "CC0"});
  // Within the author list only the empty text and the number go.
  EXPECT_EQ(ParseCredit(R"({"authors":["Ann","",3,"Bo"]})")->authors, (std::vector<std::string>{"Ann", "Bo"}));
}

}  // namespace
}  // namespace materialfile
