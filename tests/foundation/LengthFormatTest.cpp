// Tests of writing lengths, areas and volumes in the model's unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/units/LengthFormat.h"
#include "foundation/units/LengthUnit.h"

namespace units {
namespace {

enum class Quantity { kLength, kArea, kVolume };

// Sends the value to the formatter for its quantity, so that one table of cases can cover lengths,
// areas and volumes.
std::string Format(Quantity quantity, double value, const units::UnitSettings& settings) {
  switch (quantity) {
    case Quantity::kLength:
      return FormatLength(value, settings);
    case Quantity::kArea:
      return FormatArea(value, settings);
    case Quantity::kVolume:
      return FormatVolume(value, settings);
  }
  // Reached only when the quantity is none of the three enumerators; the switch has no default, so
  // this keeps every path returning a string.
  return {};
}

// The settings hold the unit as a plain integer, so an enumerator is cast to its index. An index
// that names no unit, such as 9, passes through unchanged, which the unknown unit cases rely on.
units::UnitSettings Settings(LengthUnit unit, std::uint32_t decimals, bool suffix = true) {
  return {static_cast<std::uint32_t>(unit), decimals, suffix};
}

TEST(FormatLength, WritesValuesInTheDisplayUnit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const units::UnitSettings meters{};  // metres, 3 decimals, suffix shown
  struct Case {
    const char* name;
    Quantity quantity;
    double value;
    units::UnitSettings settings;
    const char* expected;
  };
  // Values are given in metres, square metres or cubic metres, so an area or volume is converted
  // by the square or cube of the length factor: 1 square metre is 100 * 100 = 10000.00 square
  // centimetres. The minus sign goes only when the rounded digits are all zero: -0.0004 gives
  // 0.000, while -0.0006 gives -0.001. Unit 9 converts by 1 and has an empty symbol, so the space
  // before the suffix remains.
  const Case cases[] = {
      {"length", Quantity::kLength, 1.2, meters, "1.200 m"},
      {"tiny negative shows no minus sign", Quantity::kLength, -0.0004, meters, "0.000 m"},
      {"negative that rounds away from zero", Quantity::kLength, -0.0006, meters, "-0.001 m"},
      {"negative zero", Quantity::kLength, -0.0, meters, "0.000 m"},
      {"area", Quantity::kArea, 6, meters, "6.000 m\xC2\xB2"},
      {"volume", Quantity::kVolume, 2, meters, "2.000 m\xC2\xB3"},
      {"suffix hidden", Quantity::kLength, 1.2, Settings(LengthUnit::kMeter, 3, false), "1.200"},
      {"feet without decimals", Quantity::kLength, 0.3048, Settings(LengthUnit::kFoot, 0), "1 ft"},
      {"square centimetres", Quantity::kArea, 1, Settings(LengthUnit::kCentimeter, 2), "10000.00 cm\xC2\xB2"},
      {"cubic inches", Quantity::kVolume, 0.0254 * 0.0254 * 0.0254, Settings(LengthUnit::kInch, 1), "1.0 in\xC2\xB3"},
      {"millimetres", Quantity::kLength, 1.5, Settings(LengthUnit::kMillimeter, 1), "1500.0 mm"},
      {"yards", Quantity::kLength, 0.9144 * 3, Settings(LengthUnit::kYard, 2), "3.00 yd"},
      {"six decimals", Quantity::kLength, 1.0 / 3, Settings(LengthUnit::kMeter, 6), "0.333333 m"},
      {"no decimals hides a tiny negative", Quantity::kLength, -0.4, Settings(LengthUnit::kMeter, 0), "0 m"},
      {"no decimals rounds a larger one", Quantity::kLength, -0.6, Settings(LengthUnit::kMeter, 0), "-1 m"},
      // Rounding follows the exact binary value: 2.675 is stored just below, 1.0015 just above.
      {"rounds the binary value", Quantity::kLength, 2.675, Settings(LengthUnit::kMeter, 2), "2.67 m"},
      {"rounds the binary value up", Quantity::kLength, 1.0015, meters, "1.002 m"},
      {"no exponent form", Quantity::kLength, 1e20, meters, "100000000000000000000.000 m"},
      {"no digit grouping", Quantity::kLength, -1234567.5, Settings(LengthUnit::kMeter, 1), "-1234567.5 m"},
      {"infinity", Quantity::kLength, inf, meters, "inf m"},
      {"negative infinity", Quantity::kLength, -inf, meters, "-inf m"},
      {"nan", Quantity::kLength, nan, meters, "nan m"},
      {"nan with its sign bit set", Quantity::kLength, -nan, meters, "-nan m"},
      {"unknown unit", Quantity::kLength, 2.5, Settings(LengthUnit{9}, 3), "2.500 "},
      {"unknown unit area", Quantity::kArea, 2.5, Settings(LengthUnit{9}, 1), "2.5 \xC2\xB2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format(c.quantity, c.value, c.settings), c.expected);
  }
}

TEST(FormatLength, DecimalCountFarBeyondTheValidRangeStaysBounded) {
  // Index 4 is the metre, as the expected suffix shows; the decimal count is the largest the field
  // can hold.
  const units::UnitSettings settings{4, std::numeric_limits<std::uint32_t>::max(), true};
  std::string text;
  ASSERT_NO_THROW(text = FormatLength(1.5, settings));
  EXPECT_TRUE(text.starts_with("1.5000")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("0 m"));
  // The count is capped at 100 decimals: 2 characters for "1.", 100 digits and 2 for " m" make
  // 104.
  EXPECT_EQ(text.size(), std::string("1.").size() + 100 + std::string(" m").size());
}

TEST(FormatValue, AppendsTheGivenSuffix) {
  // 12.25 is stored exactly, so this is a true tie at one decimal, and it goes to the even digit:
  // 12.2, not 12.3. The given text replaces the unit's symbol, and the settings still decide
  // whether it is shown.
  EXPECT_EQ(FormatValue(12.25, Settings(LengthUnit::kMeter, 1), "px"), "12.2 px");
  EXPECT_EQ(FormatValue(12.25, Settings(LengthUnit::kMeter, 1, false), "px"), "12.2");
}

}  // namespace
}  // namespace units
