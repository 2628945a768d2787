/*
 * Tests the typed input for copy arrays: recognising it, parsing it, describing it and deriving
 * each copy's offset and scale. A CopyArray holds a count, a flag for dividing the gesture instead
 * of repeating it, and a scale. Parsing starts from the current array, which fills in what the
 * text omits. The last test covers the UTF-8 helpers that add and remove whole characters in a
 * string.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/Utf8.h"
#include "tools/CopyArray.h"

namespace tools {
namespace {

constexpr std::string_view kCount = "Enter xN or /N with a whole count from 1 to 1000.";
constexpr std::string_view kScale = "Enter a positive scale for each copy, such as 80% or 0.8.";
// The limit applies to the last copy. Repeating 50% thirty times gives 0.5^30, about 9.3e-10,
// which is too small, and 50^6 is about 1.6e10, which is too large. Dividing with /30 50% passes
// because its last copy is at 50%.
constexpr std::string_view kRange =
    "The last copy would be scaled outside 1e-9 to 1e9; use fewer copies or a milder scale.";

TEST(CopyArrayTest, TypedTextReadsAsCountSpacingAndScaleOrFailsWithItsMessage) {
  struct Case {
    std::string_view text;
    CopyArray expected;
    std::string_view error;
  };
  // Serves as the current array: a lone 80% keeps its count of 5 and changes only the scale.
  const CopyArray five{5, false, 1.0};
  // The count must touch its operator, so "x 5" fails, and leading zeros are dropped. After an
  // operator a bare number is a factor, so 50 means fifty times and not 50%; without an operator,
  // a scale needs its percent sign.
  const Case cases[] = {
      {"x5", {5, false, 1.0}, ""},
      {"*5", {5, false, 1.0}, ""},
      {"5x", {5, false, 1.0}, ""},
      {"5*", {5, false, 1.0}, ""},
      {"/5", {5, true, 1.0}, ""},
      {"5/", {5, true, 1.0}, ""},
      {"x007", {7, false, 1.0}, ""},
      {"x1000", {1000, false, 1.0}, ""},
      {"x5 80%", {5, false, 0.8}, ""},
      {"x5 0.8", {5, false, 0.8}, ""},
      {"x5   50  ", {5, false, 50}, ""},
      {"/5 50%", {5, true, 0.5}, ""},
      {"/30 50%", {30, true, 0.5}, ""},
      {"80%", {5, false, 0.8}, ""},
      {"80% x5", {5, false, 0.8}, ""},
      {" x5", five, ""},
      {"x", {}, kCount},
      {"/", {}, kCount},
      {"*", {}, kCount},
      {"x5x", {}, kCount},
      {"5x/", {}, kCount},
      {"x 5", {}, kCount},
      {"x0", {}, kCount},
      {"x1001", {}, kCount},
      {"x99999999999999999999999", {}, kCount},
      {"x5 0%", {}, kScale},
      {"x5 -50%", {}, kScale},
      {"x5 +50%", {}, kScale},
      {"x5 80% more", {}, kScale},
      {"0.8", {}, kScale},
      {"x6 50", {}, kRange},
      {"x30 50%", {}, kRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseArrayInput(five, c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      EXPECT_EQ(*parsed, c.expected);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error(), c.error);
    }
  }
  EXPECT_TRUE(ParseArrayInput(five, "x5 50").has_value()) << "50^5 stays below 1e9";
}

TEST(CopyArrayTest, OnlyOperatorsAndLonePercentagesCountAsArrayInput) {
  // This is a test of form, not validity: a lone "x" counts here although ParseArrayInput rejects
  // it for lacking a count.
  for (const std::string_view text : {"x", "/7", "*", "7x", "7/", "80%", "x5 80%"}) {
    EXPECT_TRUE(IsArrayInput(text)) << text;
  }
  // " x5" and "80% x5" parse as arrays but are not recognised here, so recognition is stricter
  // than parsing about how the text begins. Plain numbers and lengths are left out as well.
  for (const std::string_view text : {"", " x5", "2m", "0.8", "80% x5", "45"}) {
    EXPECT_FALSE(IsArrayInput(text)) << text;
  }
}

TEST(CopyArrayTest, TheDescriptionNamesTheArrayOrItsFaultyPart) {
  struct Case {
    std::string_view text;
    std::string_view line;
    bool valid;
  };
  // An operator without a count is described as unfinished input and not as a fault, unlike in
  // ParseArrayInput. A scale reads "each" when repeating, but "last at" when dividing, where it
  // belongs to the final copy.
  const Case cases[] = {
      {"x", "Repeat: type a count", true},
      {"*", "Repeat: type a count", true},
      {"/", "Divide: type a count", true},
      {"x5", "→ 5 copies", true},
      {"x1", "→ 1 copy", true},
      {"/4", "→ 4 copies, evenly spaced", true},
      {"/4 50%", "→ 4 copies, last at 50%", true},
      {"x3 80%", "→ 3 copies, 80% each", true},
      {"x0", "Count must be 1 to 1000", false},
      {"x5 nope", "Invalid scale", false},
      {"abc%", "Invalid scale", false},
      {"x30 50%", "Last copy out of size range", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto described = DescribeArrayInput({}, c.text);
    // Must be fatal, because the next line reads either the value or the error according to the
    // expected validity.
    ASSERT_EQ(described.has_value(), c.valid);
    EXPECT_EQ(c.valid ? *described : described.error(), c.line);
  }
}

TEST(CopyArrayTest, PerCopyFactorsRepeatOrShareTheGesture) {
  // Each step shrinks with the copies: the offsets are 1, 1 + 0.5 and 1 + 0.5 + 0.25 = 1.75
  // gestures, and the third copy's scale is 0.5^3 = 0.125.
  const CopyArray shrinking{3, false, 0.5};
  EXPECT_EQ(shrinking.OffsetAt(1), 1);
  EXPECT_DOUBLE_EQ(shrinking.OffsetAt(2), 1.5);
  EXPECT_DOUBLE_EQ(shrinking.OffsetAt(3), 1.75);
  EXPECT_DOUBLE_EQ(shrinking.ScaleAt(3), 0.125);

  const CopyArray quarters{4, true, 1.0};
  const std::vector<double> expected{0.25, 0.5, 0.75, 1};
  // Copies are numbered from 1, so the last index equals the count and its fraction is 1.
  for (uint64_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(quarters.Fraction(k), expected[k - 1]);
    EXPECT_EQ(quarters.OffsetAt(k), expected[k - 1]) << "an unscaled array spaces evenly";
  }
  // When dividing, 0.5 is the scale of the fourth copy itself; repeating would have given 0.5^4 =
  // 0.0625.
  const CopyArray halving{4, true, 0.5};
  EXPECT_DOUBLE_EQ(halving.OffsetAt(4), 1) << "the last divided copy lands at the end of the gesture";
  EXPECT_DOUBLE_EQ(halving.ScaleAt(4), 0.5);
}

TEST(CopyArrayTest, ScalingAboutAPointKeepsThePoint) {
  const cgmath::Point3<double> point{1, 2, 3};
  const cgmath::Affine3<double> scale = ScaleAboutPoint(point, 0.5);
  EXPECT_EQ(scale.TransformPoint(point), point);
  // Only x differs from the fixed point: 1 + (3 - 1) * 0.5 = 2. These values are exact in binary,
  // so plain equality works.
  EXPECT_EQ(scale.TransformPoint({3, 2, 3}), (cgmath::Point3<double>{2, 2, 3}));
}

TEST(CopyArrayTest, CodePointsAreAddedAndRemovedWhole) {
  std::string text;
  // One code point for each UTF-8 length, from one to four bytes, which makes ten bytes in total.
  for (const uint32_t code_point : {0x61u, 0xE9u, 0x20ACu, 0x1F600u}) AppendUtf8(text, code_point);
  EXPECT_EQ(text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  RemoveLastCodePoint(text);
  RemoveLastCodePoint(text);
  EXPECT_EQ(text, "a\xC3\xA9");
  RemoveLastCodePoint(text);
  EXPECT_EQ(text, "a");
  // Continuation bytes without a proper lead byte: one removal strips both and then the byte
  // before them, so the string ends up empty.
  std::string stray = "a\x80\x80";
  RemoveLastCodePoint(stray);
  EXPECT_EQ(stray, "");
  // Removing from an empty string must do nothing.
  RemoveLastCodePoint(stray);
  EXPECT_EQ(stray, "");
}

}  // namespace
}  // namespace tools
