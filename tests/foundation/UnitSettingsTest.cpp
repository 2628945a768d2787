// Tests of the unit settings' validity check at the edges of both ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "foundation/units/UnitSettings.h"

namespace units {
namespace {

TEST(UnitSettings, ValidWithAKnownUnitAndAtMostSixDecimals) {
  constexpr std::uint32_t kHuge = std::numeric_limits<std::uint32_t>::max();
  const struct {
    UnitSettings settings;
    bool valid;
  } rows[] = {
      {{}, true},
      {{0, 0, false}, true},
      {{5, 6, true}, true},
      {{6, 3, true}, false},
      {{4, 7, true}, false},
      {{kHuge, 3, true}, false},
      {{4, kHuge, true}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "unit " << row.settings.lengthUnit << ", decimals " << row.settings.decimals);
    EXPECT_EQ(row.settings.IsValid(), row.valid);
  }
}

}  // namespace
}  // namespace units
