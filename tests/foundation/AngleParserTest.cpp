// Typed angles: plain degrees and rise:run slopes.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

#include "foundation/units/AngleParser.h"

namespace units {
namespace {

// The signs of rise and run both count: 1:-1 lies in the second quadrant and gives 135, not the
// -45 of -1:1. A run of 0 is a vertical slope of 90 degrees, while 0:0 has no direction and is
// refused. Spaces around the numbers and one leading plus are accepted; a second sign, a unit
// letter, a missing side or a third part refuses the whole text.
TEST(AngleParser, DegreesAndSlopes) {
  for (const auto& [text, degrees] :
       std::initializer_list<std::pair<std::string_view, std::optional<double>>>{{"45", 45.0},
                                                                                 {" +45 ", 45.0},
                                                                                 {"1e2", 100.0},
                                                                                 {"-22.5", -22.5},
                                                                                 {"1:1", 45.0},
                                                                                 {"-1:1", -45.0},
                                                                                 {"1:-1", 135.0},
                                                                                 {" 3 : 0 ", 90.0},
                                                                                 {"++45", std::nullopt},
                                                                                 {"+-45", std::nullopt},
                                                                                 {"45d", std::nullopt},
                                                                                 {"0:0", std::nullopt},
                                                                                 {"1:", std::nullopt},
                                                                                 {":1", std::nullopt},
                                                                                 {"1:1:1", std::nullopt},
                                                                                 {"inf", std::nullopt},
                                                                                 {"", std::nullopt}}) {
    const std::optional<double> parsed = ParseAngleDegrees(text);
    // Stops at the first row where one side has a value and the other has none. Past this point
    // both have one or neither does, so testing degrees alone is enough before parsed is
    // dereferenced.
    ASSERT_EQ(parsed.has_value(), degrees.has_value()) << text;
    if (degrees) {
      EXPECT_NEAR(*parsed, *degrees, 1e-12) << text;
    }
  }
}

}  // namespace
}  // namespace units
