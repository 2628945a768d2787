// Text forms of attribute values and dictionaries.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "records/detail/AttributeText.h"

namespace openskp {
namespace {

ParsedAttribute Integer(int64_t value) {
  return {.kind = ParsedAttribute::kInteger, .int_value = value};
}
ParsedAttribute Text(std::string text) {
  return {.kind = ParsedAttribute::kText, .text = std::move(text)};
}
ParsedAttribute List(std::vector<ParsedAttribute> items) {
  return {.kind = ParsedAttribute::kList, .items = std::move(items)};
}

TEST(SkpAttributeText, NumberForms) {
  struct Case {
    double value;
    const char* text;
  };
  // The digits are the fewest that read back as the same double, in fixed or scientific form,
  // whichever is shorter, with fixed winning a tie. So 10000 stays fixed at 5 characters against
  // 5, while 100000 takes 6 against the 5 of 1e+05. For a NaN the sign bit gives the minus and a
  // clear top mantissa bit gives (snan); a negative quiet NaN with no other mantissa bits is
  // written as -nan(ind).
  const Case cases[] = {
      {1, "1"},
      {0.1, "0.1"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {10000, "10000"},
      {100000, "1e+05"},
      {1200000, "1200000"},
      {1e21, "1e+21"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::bit_cast<double>(uint64_t{0x7FF8000000000000}), "nan"},
      {std::bit_cast<double>(uint64_t{0xFFF8000000000000}), "-nan(ind)"},
      {std::bit_cast<double>(uint64_t{0xFFF8000000000001}), "-nan"},
      {std::bit_cast<double>(uint64_t{0x7FF8000000000001}), "nan"},
      {std::bit_cast<double>(uint64_t{0x7FF0000000000001}), "nan(snan)"},
      {std::bit_cast<double>(uint64_t{0xFFF4000000000000}), "-nan(snan)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = number_to_text(c.value);
    EXPECT_EQ(text, c.text);
    // Holds the text to 31 characters; the longest here, the largest double, takes 23.
    EXPECT_LE(text.size(), 31u);
  }
}

TEST(SkpAttributeText, ValueForms) {
  struct Case {
    const char* name;
    ParsedAttribute value;
    const char* text;
  };
  // A comma is written before an item only if the list's text so far is not empty. Leading empty
  // items therefore vanish, while later ones leave their comma: "a", "", "b" grows as "a", "a,",
  // "a,,b". A nested list is turned into text by itself before it is joined, so "a" followed by a
  // list of "" and "b" gives "a,b" with a single comma. Commas inside a text are not escaped, and
  // unknown kinds give empty text.
  const Case cases[] = {
      {"nothing", {}, ""},
      {"text with commas stays as written", Text("Oak, red"), "Oak, red"},
      {"negative integer", Integer(-42), "-42"},
      {"zero", Integer(0), "0"},
      {"largest integer", Integer(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
      {"boolean true", {.kind = ParsedAttribute::kBoolean, .int_value = 1}, "1"},
      {"boolean false", {.kind = ParsedAttribute::kBoolean, .int_value = 0}, "0"},
      {"number", {.kind = ParsedAttribute::kNumber, .number = 0.5}, "0.5"},
      {"number of the other code", {.kind = ParsedAttribute::kNumber7, .number = 100000}, "1e+05"},
      {"point", {.kind = ParsedAttribute::kPoint, .point = {1, 2.5, -3}}, "1,2.5,-3"},
      {"origin", {.kind = ParsedAttribute::kPoint}, "0,0,0"},
      {"negative zero x", {.kind = ParsedAttribute::kPoint, .point = {-0.0, 0, 0}}, "-0,0,0"},
      {"list", List({Integer(1), Integer(2), Integer(3)}), "1,2,3"},
      {"nested list", List({List({Integer(1), Integer(2)})}), "1,2"},
      {"nested list then item", List({List({Integer(1), Integer(2)}), Integer(3)}), "1,2,3"},
      {"empty list", List({}), ""},
      {"list of one empty text", List({Text("")}), ""},
      {"leading empty texts leave no trace", List({Text(""), Text(""), Text("a")}), "a"},
      {"empty text between", List({Text("a"), Text(""), Text("b")}), "a,,b"},
      {"trailing empty text", List({Text("a"), Text("")}), "a,"},
      {"nothing, then 7", List({ParsedAttribute{}, Integer(7)}), "7"},
      {"7, then nothing", List({Integer(7), ParsedAttribute{}}), "7,"},
      {"nested list starting empty after text", List({Text("a"), List({Text(""), Text("b")})}), "a,b"},
      {"unknown kind", {.kind = 200, .text = "x", .int_value = 5}, ""},
      {"kind 8", {.kind = 8, .int_value = 5}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attribute_value_to_text(c.value), c.text);
  }
}

TEST(SkpAttributeText, DictionariesKeepNamesAndKeysInByteOrder) {
  // Names and keys are given out of order and differ in case, so a case-insensitive sort or merge
  // would show. A key whose value is nothing stays with empty text, and a dictionary without keys
  // stays too.
  const AttributeDictionaries dictionaries = {
      {"b", {{"x", Integer(1)}}},
      {"B", {{"b", Text("2")}, {"a", {.kind = ParsedAttribute::kBoolean, .int_value = 1}}, {"B", {}}}},
      {"empty", {}},
  };
  const TextDictionaries text = attribute_dictionaries_to_text(dictionaries);
  const TextDictionaries expected = {
      {"B", {{"B", ""}, {"a", "1"}, {"b", "2"}}},
      {"b", {{"x", "1"}}},
      {"empty", {}},
  };
  EXPECT_EQ(text, expected);
  // Walks the map itself, so the order a reader meets is checked as well as the contents: "B" is
  // byte 66, "a" 97 and "b" 98.
  std::vector<std::string> keys;
  for (const auto& [key, value] : text.at("B")) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b"}));
}

}  // namespace
}  // namespace openskp
