// Entity decoding and attribute lookup of the small XML documents.
#include <gtest/gtest.h>

#include "container/detail/XmlText.h"

namespace openskp {
namespace {

using namespace std::string_literals;

TEST(SkpXmlText, DecodesEntitiesInOnePass) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // Decoded text isn't scanned again, so &amp;lt; stops at &lt;. Names are case-sensitive, and
  // what can't be decoded stays as written: unknown names, empty numbers, 4294967296 (2^32),
  // values above 0x10FFFF and surrogates. The s suffix keeps the zero byte, which a plain literal
  // would lose as an empty string.
  const Case cases[] = {
      {"a &amp;lt; b", "a &lt; b"},
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"&LT; &nbsp; & alone; a&b", "&LT; &nbsp; & alone; a&b"},
      {"&#65;&#x41;&#X41;&#00065;", "AAAA"},
      {"&#xe9;", "\xC3\xA9"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#0;", "\0"s},
      {"&#4294967296; &#; &#x;", "&#4294967296; &#; &#x;"},
      {"&#xFFFFFFFF;", "&#xFFFFFFFF;"},
      {"&#x110000; &#xD800;", "&#x110000; &#xD800;"},
      {"\xFF&amp;\xFE", "\xFF&\xFE"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decode_xml_entities(c.text), c.decoded);
  }
}

TEST(SkpXmlText, FindsTheFirstQuotedAttributeOfTheName) {
  struct Case {
    const char* attributes;
    const char* name;
    std::string value;
  };
  // Names match whole and without regard to case, so xname is no match for name. Either kind of
  // quote ends a value, which cuts "O'Brien" to O. An unquoted, empty or absent attribute gives
  // the same empty string, so callers can't tell them apart.
  const Case cases[] = {
      {R"(name="a" name="b")", "name", "a"},       {R"(NAME='a')", "name", "a"},
      {"colorRed \t= \"200\"", "colorRed", "200"}, {R"(name=a)", "name", ""},
      {R"(name="O'Brien")", "name", "O"},          {R"(xname="x")", "name", ""},
      {R"(xname="x" name="y")", "name", "y"},      {R"(name="" other="z")", "name", ""},
      {R"(name="&lt;b&gt;")", "name", "<b>"},      {"file_name=\"caf\xC3\xA9.png\"", "file_name", "caf\xC3\xA9.png"},
      {"name=\"\xFF\"", "name", "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(xml_attribute_value(c.attributes, c.name), c.value);
  }
}

}  // namespace
}  // namespace openskp
