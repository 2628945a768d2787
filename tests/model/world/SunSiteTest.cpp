// Tests of moving sun settings to a city, a point and an instant, and of sun times in the zone's clock time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/SunSite.h"
#include "model/TimeZones.h"
#include "world/detail/ZoneRule.h"

namespace model {
namespace {

// Counts seconds from 1970-01-01 00:00:00 UTC. For 2 January 1970, 00:01:05, that is (1 * 1440 + 0
// + 1) * 60 + 5 = 86465.
int64_t UtcSecond(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second = 0) {
  return (detail::DaysFromCivil(year, month, day) * 1440 + hour * 60 + minute) * 60 + second;
}

// Clears the zone name so that utc_offset is all that is left to tell the clock time; the other
// fields keep their defaults.
SunSettings Zoneless(double utc_offset) {
  SunSettings sun;
  sun.time_zone = "";
  sun.utc_offset = utc_offset;
  return sun;
}

TEST(SunSite, AtCityTakesItsZoneAndOffset) {
  SunSettings winter;
  winter.month = 1;
  winter.day = 10;
  winter.utc_offset = 9.0;
  const City& tokyo = Cities().front();
  const SunSettings at_tokyo = SunSettingsAtCity(winter, tokyo);
  EXPECT_EQ(at_tokyo.location, "Tokyo, Japan");
  EXPECT_EQ(at_tokyo.time_zone, "Asia/Tokyo");
  EXPECT_EQ(at_tokyo.utc_offset, 9.0);
  // Exact equality works because widening a float to a double loses nothing.
  EXPECT_EQ(at_tokyo.latitude, static_cast<double>(tokyo.latitude));

  // Starts from the Tokyo settings, so every Tokyo value has to be replaced while the date and
  // hour are carried over. The offset must drop from 9.0 to 1.0.
  const SunSettings back = SunSettingsAtCity(at_tokyo, *NearestCity(50.85, 4.35).city);
  EXPECT_EQ(back.location, "Brussels, Belgium");
  EXPECT_EQ(back.utc_offset, 1.0);  // January in Brussels
  EXPECT_EQ(back.month, 1);
  EXPECT_EQ(back.hour, winter.hour);
}

TEST(SunSite, AtPoint) {
  struct Case {
    double latitude, longitude;
    double expected_latitude, expected_longitude;
    const char* location;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Out-of-range coordinates are clamped, 95 to 90 and 190 to 180, while NaN becomes 0. The
  // expected values can be compared exactly because none of them is NaN.
  const Case cases[] = {
      {50.85, 4.35, 50.85, 4.35, "Brussels, Belgium"},
      {0.0, -140.0, 0.0, -140.0, ""},  // mid-ocean: no name, but a zone
      {95.0, 190.0, 90.0, 180.0, ""},
      {-1e300, -1e300, -90.0, -180.0, ""},
      {nan, nan, 0.0, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    const SunSettings moved = SunSettingsAtPoint(SunSettings{}, c.latitude, c.longitude);
    EXPECT_EQ(moved.latitude, c.expected_latitude);
    EXPECT_EQ(moved.longitude, c.expected_longitude);
    EXPECT_EQ(moved.location, c.location);
    // Looks up the expected zone from the moved point and not from the input, which may be out of
    // range or NaN.
    EXPECT_STREQ(moved.time_zone.c_str(),
                 TimeZones()[NearestCity(moved.latitude, moved.longitude).city->time_zone].name);
    EXPECT_TRUE(moved.IsValid());
  }
}

TEST(SunSite, AtInstant) {
  struct Case {
    SunSettings sun;
    int64_t instant;
    int32_t year, month, day;
    double hour, utc_offset;
  };
  const SunSettings brussels;
  // The first two rows straddle the spring change: 00:59:59 UTC plus 1 hour is 01:59:59, with the
  // seconds dropped, and 01:00 UTC plus 2 hours is 03:00. Others cross a date line in the
  // calendar: 20:00 plus 5.5 hours is 01:30 the next day, and 11:59 on 1 March 2024 minus 12 hours
  // is 23:59 on 29 February.
  const Case cases[] = {
      {brussels, UtcSecond(2026, 3, 29, 0, 59, 59), 2026, 3, 29, 1 + 59 / 60.0, 1.0},
      {brussels, UtcSecond(2026, 3, 29, 1, 0), 2026, 3, 29, 3.0, 2.0},
      {brussels, UtcSecond(2026, 12, 31, 22, 59, 59), 2026, 12, 31, 23 + 59 / 60.0, 1.0},
      {brussels, UtcSecond(2026, 12, 31, 23, 0), 2027, 1, 1, 0.0, 1.0},
      // Without a known zone the settings' offset is used and kept.
      {Zoneless(5.5), UtcSecond(2026, 6, 1, 20, 0), 2026, 6, 2, 1.5, 5.5},
      {Zoneless(-12.0), UtcSecond(2024, 3, 1, 11, 59), 2024, 2, 29, 23 + 59 / 60.0, -12.0},
      // Instants beyond what the settings hold stay within years 1 to 9999.
      {brussels, std::numeric_limits<int64_t>::max(), 9999, 12, 31, 0, 1.0},
      {brussels, std::numeric_limits<int64_t>::min(), 1, 1, 1, 0, 1.0},
      {Zoneless(std::numeric_limits<double>::infinity()), 0, 1970, 1, 1, 0.0, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    const SunSettings moved = SunSettingsAtInstant(c.sun, c.instant);
    EXPECT_EQ(moved.year, c.year);
    EXPECT_EQ(moved.month, c.month);
    EXPECT_EQ(moved.day, c.day);
    // In the limiting years 1 and 9999 the hour is not compared with the row; it still has to pass
    // the bound below.
    if (c.year > 1 && c.year < 9999) {
      EXPECT_NEAR(moved.hour, c.hour, 1e-12);
    }
    // An hour of 24.0 would belong to the next day, so rounding must not reach it.
    EXPECT_LT(moved.hour, 24.0);
    // Uses exact equality because one row keeps an infinite offset: infinity equals itself, while
    // a difference of two infinities is NaN.
    EXPECT_EQ(moved.utc_offset, c.utc_offset);
    EXPECT_EQ(moved.latitude, c.sun.latitude);
  }
}

TEST(SunSite, RefreshUtcOffset) {
  struct Case {
    const char* zone;
    int32_t month;
    double hour, offset_before, offset_after;
  };
  // Where a refresh is expected, the offset before is the wrong one for the month, so doing
  // nothing fails. Where it must be kept, before and after are equal; 7.0 is neither of the
  // offsets that Brussels gives above.
  const Case cases[] = {
      {"Europe/Brussels", 1, 12.0, 2.0, 1.0},
      {"Europe/Brussels", 7, 12.0, 1.0, 2.0},
      {"Nowhere/Else", 1, 12.0, 2.0, 2.0},
      {"", 7, 12.0, -3.5, -3.5},
      {"Europe/Brussels", 13, 12.0, 7.0, 7.0},  // not a date
      {"Europe/Brussels", 1, std::numeric_limits<double>::quiet_NaN(), 7.0, 7.0},
  };
  for (const Case& c : cases) {
    SunSettings sun;
    sun.time_zone = c.zone;
    sun.month = c.month;
    sun.day = 10;
    sun.hour = c.hour;
    sun.utc_offset = c.offset_before;
    // Works in place from the zone, date and hour, so all of them have to be set before the call.
    sun.RefreshUtcOffset();
    EXPECT_EQ(sun.utc_offset, c.offset_after) << c.zone << " month " << c.month;
  }
}

TEST(SunSite, LocalSunTimesFollowTheClockChange) {
  // On 29 March 2026 Brussels' clocks go forward at 02:00: before it the offset is 1, the sunrise and sunset come
  // after it, an hour later on the clock.
  SunSettings change_day;
  change_day.month = 3;
  change_day.day = 29;
  change_day.hour = 1.0;
  change_day.utc_offset = 1.0;
  // Applies the offset of 1.0 to the whole day, which makes it the baseline: the sun times fall
  // after the change, where the offset is 2.0, so the local times are 2.0 - 1.0 = 1 hour later.
  const SunTimes fixed = ComputeSunTimes(change_day);
  const SunTimes local = LocalSunTimes(change_day);
  // Both events have to exist before their times can be compared.
  ASSERT_TRUE(local.has_sunrise && local.has_sunset);
  EXPECT_DOUBLE_EQ(local.sunrise, fixed.sunrise + 1.0);
  EXPECT_DOUBLE_EQ(local.sunset, fixed.sunset + 1.0);

  // Neither setting calls for a correction: the default day gives no shift, and without a zone
  // there is no rule to apply. The results are therefore compared exactly.
  for (const SunSettings& unchanged : {SunSettings{}, Zoneless(2.0)}) {
    const SunTimes a = LocalSunTimes(unchanged);
    const SunTimes b = ComputeSunTimes(unchanged);
    EXPECT_EQ(a.sunrise, b.sunrise);
    EXPECT_EQ(a.sunset, b.sunset);
  }
}

}  // namespace
}  // namespace model
