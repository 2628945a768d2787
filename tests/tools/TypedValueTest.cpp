/*
 * Pins down how a typed measurement is collected and read. Text enters a buffer one character at a
 * time through Append, which drops what is not printable ASCII. The parse methods then read the
 * finished text as a length, a pair, a segment count or a point, scale bare numbers by the
 * buffer's unit, and return an empty optional when the text does not fit. ValidateLength turns
 * such a reading into the state and message of a measurement box.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/TypedValue.h"

namespace {

using tools::MeasurementBox;
using tools::TypedPoint;
using tools::TypedValue;

// Metres without suffix unless a test changes it.
TypedValue Typed(std::string_view text, uint32_t unit = 4) {
  TypedValue value;
  // Unit 4 reads bare numbers as metres, unit 2 as millimetres. The decimals and the suffix shape
  // the echoed text, as in "→ 2.00 m" for 2000mm.
  value.units = {.lengthUnit = unit, .decimals = 2, .showSuffix = true};
  for (const char c : text) value.Append(static_cast<unsigned char>(c));
  return value;
}

TEST(TypedValue, AValueStartsWithASignDigitOrPointAndThenTakesAnyPrintableCharacter) {
  const TypedValue empty;
  for (const char c : std::string_view("+-.0123456789")) EXPECT_TRUE(empty.AcceptsCharacter(c)) << c;
  for (const uint32_t c : {uint32_t{'a'}, uint32_t{' '}, uint32_t{'['}, uint32_t{0xB5}}) {
    EXPECT_FALSE(empty.AcceptsCharacter(c)) << c;
  }
  EXPECT_TRUE(empty.AcceptsPointCharacter('['));
  EXPECT_TRUE(empty.AcceptsPointCharacter('<'));
  EXPECT_FALSE(empty.AcceptsPointCharacter('1'));

  const TypedValue started = Typed("2");
  // Once the buffer holds text, codes 32 to 126 are accepted: the space and '~' are the two ends,
  // and 31 and 127 below lie just outside.
  for (const uint32_t c : {uint32_t{'m'}, uint32_t{' '}, uint32_t{';'}, uint32_t{'~'}}) {
    EXPECT_TRUE(started.AcceptsCharacter(c)) << c;
  }
  for (const uint32_t c : {uint32_t{31}, uint32_t{127}, uint32_t{0xE9}}) EXPECT_FALSE(started.AcceptsCharacter(c));
}

TEST(TypedValue, AppendKeepsPrintableAsciiAndBackspaceStopsAtEmpty) {
  TypedValue value;
  for (const uint32_t c : {uint32_t{'1'}, uint32_t{'\n'}, uint32_t{0x20AC}, uint32_t{'m'}}) value.Append(c);
  EXPECT_EQ(value.Text(), "1m");
  value.Backspace();
  value.Backspace();
  value.Backspace();
  EXPECT_TRUE(value.IsEmpty());
  // The leading character alone decides. Append stores a '[' that AcceptsCharacter refuses on an
  // empty buffer, so the first-character rule is the caller's to apply.
  EXPECT_TRUE(Typed("[1").IsPointInput());
  EXPECT_FALSE(Typed("1[").IsPointInput());
}

TEST(TypedValue, LengthsReadInTheBufferUnit) {
  EXPECT_DOUBLE_EQ(*Typed("2", 2).ParseLength(), 0.002);
  EXPECT_DOUBLE_EQ(*Typed("-2").ParseLength(), -2.0);
  EXPECT_FALSE(Typed("-2").ParsePositiveLength().has_value());
  EXPECT_FALSE(Typed("0").ParsePositiveLength().has_value());
  EXPECT_FALSE(Typed("2 apples").ParseLength().has_value());
  // A suffix governs its own component: 20mm gives 0.02, while the bare 1 is read in the buffer's
  // metres.
  const auto pair = Typed("20mm; 1").ParseLengthPair();
  ASSERT_TRUE(pair.has_value());
  EXPECT_DOUBLE_EQ(pair->first, 0.02);
  EXPECT_DOUBLE_EQ(pair->second, 1.0);
  EXPECT_FALSE(Typed("1, 2, 3").ParseLengthPair().has_value());
}

TEST(TypedValue, SegmentCountNeedsDigitsAndTheSuffixWithinTheCallersBounds) {
  struct Case {
    std::string_view text;
    std::optional<int32_t> count;
  };
  // The limits of int32_t still parse and one step beyond them is refused. The lowest value is
  // written as a subtraction because 2147483648 does not fit in an int32_t.
  const std::vector<Case> cases = {
      {"8s", 8},
      {"8S", 8},
      {"-3s", -3},
      {"2147483647s", 2147483647},
      {"-2147483648s", -2147483647 - 1},
      {"s", std::nullopt},
      {"-s", std::nullopt},
      {"+8s", std::nullopt},
      {"8 s", std::nullopt},
      {"8", std::nullopt},
      {"2147483648s", std::nullopt},
      {"-2147483649s", std::nullopt},
      {"-21474836480s", std::nullopt},
      {"1x2s", std::nullopt},
  };
  for (const Case& c : cases) {
    TypedValue value;
    for (const char ch : c.text) value.Append(static_cast<unsigned char>(ch));
    EXPECT_EQ(value.ParseSegmentCount(INT32_MIN, INT32_MAX), c.count) << c.text;
  }
  // Both bounds belong to the caller, and the lower one is inclusive: 3 passes for 3 to 999, 2
  // does not.
  EXPECT_EQ(Typed("3s").ParseSegmentCount(3, 999), 3);
  EXPECT_EQ(Typed("2s").ParseSegmentCount(3, 999), std::nullopt);
  EXPECT_EQ(Typed("1000s").ParseSegmentCount(3, 999), std::nullopt);
  EXPECT_TRUE(Typed("12S").HasSegmentSuffix());
  EXPECT_FALSE(Typed("12").HasSegmentSuffix());
}

TEST(TypedValue, PointsAreBracketedListsOfUpToThreeLengths) {
  struct Case {
    std::string_view text;
    std::optional<TypedPoint> point;
  };
  // The flag is true for angle brackets and false for square ones. A component left blank stays
  // empty, but at least one must be given. The trailing comma in "[1,2,3,]" opens a fourth
  // component, which refuses the list even though it is blank.
  const std::vector<Case> cases = {
      {"[1,2,3]", TypedPoint{false, 1.0, 2.0, 3.0}},
      {"<,,5>", TypedPoint{true, std::nullopt, std::nullopt, 5.0}},
      {" \t[1; 2] ", TypedPoint{false, 1.0, 2.0, std::nullopt}},
      {"<-1, 0.5cm>", TypedPoint{true, -1.0, 0.005, std::nullopt}},
      {"[]", std::nullopt},
      {"[,,]", std::nullopt},
      {"[1,2,3,]", std::nullopt},
      {"(1,2)", std::nullopt},
      {"[1,2", std::nullopt},
      {"[1,2>", std::nullopt},
      {"[1, x]", std::nullopt},
      {"[", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    TypedValue value;
    value.units.lengthUnit = 4;
    for (const char ch : c.text) value.Append(static_cast<unsigned char>(ch));
    EXPECT_EQ(value.ParseLengthList(), c.point) << c.text;
  }
  // Components are read in the buffer's unit.
  EXPECT_EQ(Typed("[1,2,3]", 2).ParseLengthList(), (TypedPoint{false, 0.001, 0.002, 0.003}));
}

TEST(TypedValue, ValidationShowsTheLengthOnlyWhenTheToolCanApplyIt) {
  struct Case {
    std::string_view text;
    bool can_apply;
    MeasurementBox::State state;
    std::string message;
  };
  // The sign is judged before the tool's verdict matters: "0" fails although can_apply is true,
  // and the caller's message appears for the positive 2m that cannot be applied.
  const std::vector<Case> cases = {
      {"0", true, MeasurementBox::State::kTypedInvalid, "Not a positive length"},
      {"-2", true, MeasurementBox::State::kTypedInvalid, "Not a positive length"},
      {"2000mm", true, MeasurementBox::State::kTypedValid, "→ 2.00 m"},
      {"2m", false, MeasurementBox::State::kTypedInvalid, "Length out of range"},
  };
  for (const Case& c : cases) {
    MeasurementBox box;
    Typed(c.text).ValidateLength(box, c.can_apply, "Length out of range");
    EXPECT_EQ(box.state, c.state) << c.text;
    EXPECT_EQ(box.message, c.message) << c.text;
  }
}

TEST(SnapToNanometre, RemovesNoiseButNotRealOffsets) {
  // 0.1 + 0.2 is 0.30000000000000004 in doubles and must come back as exactly 0.3. The 4e-10
  // offset is under half a nanometre, so plain rounding to whole nanometres would lose it, yet it
  // has to survive.
  const cgmath::Point3<double> snapped = tools::SnapToNanometre({0.1 + 0.2, -0.3 - 5.6e-17, 0.3 + 4e-10});
  EXPECT_EQ(snapped.x, 0.3);
  EXPECT_EQ(snapped.y, -0.3);
  EXPECT_EQ(snapped.z, 0.3 + 4e-10);
}

}  // namespace
