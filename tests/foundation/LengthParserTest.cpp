// Tests of reading typed lengths, quantities and pairs of lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/units/LengthParser.h"

namespace units {
namespace {

using Result = std::expected<double, ParseError>;

// The bare std::unexpected converts to an std::expected of any value type with this error, so the
// same helper fills the tables of single lengths and of pairs.
std::unexpected<ParseError> Fails(ParseError error) {
  return std::unexpected(error);
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller's loop goes
// on to its next case.
void ExpectResult(const Result& actual, const Result& expected) {
  // Must come first: the checks below read the value or the error of both results, which is valid
  // only when both are of the same kind.
  ASSERT_EQ(actual.has_value(), expected.has_value())
      << (actual ? "got " + std::to_string(*actual) : "got error " + std::to_string(int(actual.error())));
  if (expected) {
    EXPECT_DOUBLE_EQ(*actual, *expected);
    // -0.0 and 0.0 compare equal, so the sign needs its own check; without it "-0" could lose its
    // minus unnoticed.
    EXPECT_EQ(std::signbit(*actual), std::signbit(*expected));
  } else {
    EXPECT_EQ(actual.error(), expected.error());
  }
}

// About 1e400, beyond the largest double of about 1.8e308.
const std::string kHugeDigits(400, '9');
// 1e-401, below the smallest subnormal double of about 4.9e-324, so it would read as zero although
// a nonzero digit was typed.
const std::string kTinyDecimal = "0." + std::string(400, '0') + "1";
// Representable on its own (a subnormal), but zero once carried into metres from millimetres.
const std::string kSubnormalMillimeters = "0." + std::string(320, '0') + "1mm";

TEST(ParseLength, ReadsTheGrammarWithMetresAsTheDefaultUnit) {
  struct Case {
    std::string text;
    Result expected;
  };
  // A compound length adds feet and inches, and both need their symbol: 5' 3 1/2" is 1.524 +
  // 0.0889 = 1.6129 m, while 5'3 is refused. A leading sign covers the whole sum, so -5' 6" is
  // -(1.524 + 0.1524) = -1.6764 m. Fractions take whole numbers only, symbols are case sensitive,
  // and a tab does not count as a space. A typed zero is valid, but a nonzero text that ends up as
  // zero is out of range.
  const Case cases[] = {
      {"", Fails(ParseError::kInvalid)},
      {"   ", Fails(ParseError::kInvalid)},
      {"1.2m", 1.2},
      {"18cm", 18 * 0.01},
      {"7\"", 7 * 0.0254},
      {"7in", 7 * 0.0254},
      {"7 in", 7 * 0.0254},
      {"5' 3 1/2\"", 5 * 0.3048 + 3.5 * 0.0254},
      {"5 ft 6 in", 5 * 0.3048 + 6 * 0.0254},
      {"5ft6in", 5 * 0.3048 + 6 * 0.0254},
      {"5'3", Fails(ParseError::kInvalid)},
      {"5'", 5 * 0.3048},
      {"5 ft", 5 * 0.3048},
      {"3/4in", 0.75 * 0.0254},
      {"1 1/2", 1.5},
      {"1 1 / 2", 1.5},
      {"5 /2", 2.5},
      {"1.5/2", Fails(ParseError::kInvalid)},
      {"1.5 1/2", Fails(ParseError::kInvalid)},
      {"1/0", Fails(ParseError::kInvalid)},
      {"0/5", 0.0},
      {".5m", 0.5},
      {"5.m", 5.0},
      {"5 5", Fails(ParseError::kInvalid)},
      {"5 5mm", Fails(ParseError::kInvalid)},
      {"5 M", Fails(ParseError::kInvalid)},
      {"5 feet", Fails(ParseError::kInvalid)},
      {"5 km", Fails(ParseError::kInvalid)},
      {"1e3", Fails(ParseError::kInvalid)},
      {"5\tm", Fails(ParseError::kInvalid)},
      {"+5", 5.0},
      {"- 5", Fails(ParseError::kInvalid)},
      {"--5", Fails(ParseError::kInvalid)},
      {"-0", -0.0},
      {kHugeDigits, Fails(ParseError::kOutOfRange)},
      // Beyond the examples: spaces around the text, signs with units, the other symbols and malformed fractions.
      {"  -2.5 cm  ", -0.025},
      {"2 yd", 2 * 0.9144},
      {"3mm", 0.003},
      {"-5' 6\"", -(5 * 0.3048 + 6 * 0.0254)},
      {"5' 3 in", 5 * 0.3048 + 3 * 0.0254},
      {"5' 3 mm", Fails(ParseError::kInvalid)},
      {"5'-3\"", Fails(ParseError::kInvalid)},
      {"5' 3\" 2", Fails(ParseError::kInvalid)},
      {"5f", Fails(ParseError::kInvalid)},
      {"5 IN", Fails(ParseError::kInvalid)},
      {"1.2.3", Fails(ParseError::kInvalid)},
      {".", Fails(ParseError::kInvalid)},
      {"-", Fails(ParseError::kInvalid)},
      {"m", Fails(ParseError::kInvalid)},
      {"1/", Fails(ParseError::kInvalid)},
      {"1/x", Fails(ParseError::kInvalid)},
      {"1/2/3", Fails(ParseError::kInvalid)},
      {"1 1", Fails(ParseError::kInvalid)},
      {"1 1/-2", Fails(ParseError::kInvalid)},
      {"0.000m", 0.0},
      {kTinyDecimal, Fails(ParseError::kOutOfRange)},
      {"1/" + kHugeDigits, Fails(ParseError::kOutOfRange)},
      {kHugeDigits + "/2", Fails(ParseError::kOutOfRange)},
      {kSubnormalMillimeters, Fails(ParseError::kOutOfRange)},
  };
  for (const Case& c : cases) {
    // The 401-digit texts are cut to 40 characters to keep a failure message readable.
    SCOPED_TRACE("text \"" + c.text.substr(0, 40) + "\"");
    ExpectResult(ParseLength(c.text, LengthUnit::kMeter), c.expected);
  }
}

TEST(ParseLength, BareNumbersTakeTheDefaultUnit) {
  struct Case {
    const char* text;
    LengthUnit unit;
    double expected;
  };
  // A written unit wins over the default: "12 m" stays 12 with inches as the default. An index
  // outside the table converts by 1, so its bare number is read as metres.
  const Case cases[] = {
      {"12", LengthUnit::kMillimeter, 0.012},
      {"12", LengthUnit::kInch, 12 * 0.0254},
      {"1 1/2", LengthUnit::kFoot, 1.5 * 0.3048},
      {"12 m", LengthUnit::kInch, 12},
      {"12", LengthUnit{9}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectResult(ParseLength(c.text, c.unit), c.expected);
  }
}

// ParseNumber applies no unit. It stops at the first character that cannot belong to the quantity,
// so "7'6" gives 7 and leaves "'6" for the caller.
TEST(ParseNumber, LeavesWhatFollowsTheQuantityTrimmed) {
  struct Case {
    const char* text;
    double quantity;
    std::string_view rest;
  };
  const Case cases[] = {
      {"12", 12, ""},           {"12.5 mm ", 12.5, "mm"}, {"3/4 in", 0.75, "in"},
      {"1 1/2  \"", 1.5, "\""}, {"7'6", 7, "'6"},         {"2abc", 2, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // ParseNumber moves this view past what it read, so it works on a local copy and the table's
    // text stays available.
    std::string_view text = c.text;
    ExpectResult(ParseNumber(text), c.quantity);
    EXPECT_EQ(text, c.rest);
  }
}

TEST(ParsePositiveLength, RefusesLengthsThatAreNotGreaterThanZero) {
  struct Case {
    const char* text;
    Result expected;
  };
  // Text that does not parse keeps its own error; kNotPositive is for lengths that parse but are
  // zero or less. "-0" is among them, since negative zero is not greater than zero.
  const Case cases[] = {
      {"1mm", 0.001},
      {"-0", Fails(ParseError::kNotPositive)},
      {"0", Fails(ParseError::kNotPositive)},
      {"-1cm", Fails(ParseError::kNotPositive)},
      {"1 furlong", Fails(ParseError::kInvalid)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectResult(ParsePositiveLength(c.text, LengthUnit::kMeter), c.expected);
  }
}

TEST(ParseLengthPair, ReadsTwoPositiveLengthsAroundOneSeparator) {
  struct Case {
    const char* text;
    std::expected<std::pair<double, double>, ParseError> expected;
  };
  // Exactly one separator is required, a comma or a semicolon, and the two kinds count together:
  // "1mm; 2mm," has two and is no pair. With one separator, each half must be a positive length,
  // so the empty second half of "1, " is kInvalid rather than kNotAPair.
  const Case cases[] = {
      {"20mm, 10mm", std::pair{0.02, 0.01}},       {"20mm;10mm", std::pair{0.02, 0.01}},
      {" 2 ; 1 1/2 ", std::pair{2.0, 1.5}},        {"", Fails(ParseError::kNotAPair)},
      {"20mm", Fails(ParseError::kNotAPair)},      {"1mm, 2mm, 3mm", Fails(ParseError::kNotAPair)},
      {"1mm; 2mm,", Fails(ParseError::kNotAPair)}, {"20mm, -10mm", Fails(ParseError::kNotPositive)},
      {"0, 1", Fails(ParseError::kNotPositive)},   {"x, 1", Fails(ParseError::kInvalid)},
      {"1, ", Fails(ParseError::kInvalid)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto actual = ParseLengthPair(c.text, LengthUnit::kMeter);
    // Unlike in ExpectResult, a failure here ends the whole test, and the remaining cases do not
    // run.
    ASSERT_EQ(actual.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_DOUBLE_EQ(actual->first, c.expected->first);
      EXPECT_DOUBLE_EQ(actual->second, c.expected->second);
    } else {
      EXPECT_EQ(actual.error(), c.expected.error());
    }
  }
}

TEST(LengthUnit, TableAndLookups) {
  // Guards the loop below, which indexes the table up to 5.
  ASSERT_EQ(kLengthUnitTable.size(), 6u);
  for (std::uint32_t index = 0; index < 6; ++index) {
    const LengthUnitInfo row = GetLengthUnit(LengthUnit{index});
    EXPECT_EQ(kLengthUnitTable[index].symbol, row.symbol);
    // The enumerator's value is the row's index, and looking up its symbol must lead back to the
    // same row. This holds only while no two rows share a symbol.
    EXPECT_EQ(FindLengthUnit(row.symbol) - kLengthUnitTable.begin(), index);
  }
  EXPECT_EQ(GetLengthUnit(LengthUnit::kYard).symbol, "yd");
  EXPECT_EQ(GetLengthUnit(LengthUnit::kYard).metersPerUnit, 0.9144);
  EXPECT_EQ(GetLengthUnit(LengthUnit::kFoot).metersPerUnit, 0.3048);
  // 6 is the first index past the table; it yields an empty symbol and a factor of 1 instead of
  // reading out of bounds.
  EXPECT_EQ(GetLengthUnit(LengthUnit{6}).symbol, "");
  EXPECT_EQ(GetLengthUnit(LengthUnit{6}).metersPerUnit, 1.0);
  EXPECT_EQ(FindLengthUnit("M"), kLengthUnitTable.end());
  // The empty symbol of an unknown unit cannot be looked up again: the search ends at end(), as
  // for any symbol not in the table.
  EXPECT_EQ(FindLengthUnit(""), kLengthUnitTable.end());
}

}  // namespace
}  // namespace units
