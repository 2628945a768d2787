// Tests of the computed sun: angles, sunrise and sunset, the point under the sun and the angles of a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/SunDirection.h"
#include "model/SunPosition.h"

namespace model {
namespace {

// Year, longitude, clock offset and hour keep their defaults, so callers vary only the latitude
// and the date.
SunSettings OnDate(double latitude, int32_t month, int32_t day) {
  SunSettings sun;
  sun.latitude = latitude;
  sun.month = month;
  sun.day = day;
  return sun;
}

TEST(SunPosition, DefaultSiteOnTheSolsticeAfternoon) {
  // The expected numbers depend on the default site, date and hour; changing a default in
  // SunSettings breaks this test.
  const SunAngles angles = ComputeSunAngles(SunSettings{});
  EXPECT_NEAR(angles.azimuth, 215.14, 0.01);
  EXPECT_NEAR(angles.elevation, 58.94, 0.01);

  const SunTimes times = ComputeSunTimes(SunSettings{});
  // The flags are asserted first, so the times are compared only on a day that has both events.
  ASSERT_TRUE(times.has_sunrise);
  ASSERT_TRUE(times.has_sunset);
  // Times are decimal hours: 5.5 is 05:30 and 21 + 59/60 is 21:59, each checked to within one
  // minute.
  EXPECT_NEAR(times.sunrise, 5.5, 1.0 / 60.0);
  EXPECT_NEAR(times.sunset, 21.0 + 59.0 / 60.0, 1.0 / 60.0);
  EXPECT_FALSE(times.up_all_day);
}

TEST(SunPosition, PolarDayAndNight) {
  // At 80 degrees north neither day has a sunrise or a sunset, so up_all_day is what tells polar
  // day from polar night.
  const SunTimes summer = ComputeSunTimes(OnDate(80, 6, 21));
  EXPECT_FALSE(summer.has_sunrise || summer.has_sunset);
  EXPECT_TRUE(summer.up_all_day);

  const SunTimes winter = ComputeSunTimes(OnDate(80, 12, 21));
  EXPECT_FALSE(winter.has_sunrise || winter.has_sunset);
  EXPECT_FALSE(winter.up_all_day);
}

TEST(SunPosition, RealSunAtNightSitsOnTheHorizon) {
  SunSettings night;
  night.hour = 1.0;
  // Guards the premise: with the sun above the horizon at this hour, the raising to 0 below would
  // not be exercised.
  ASSERT_LT(ComputeSunAngles(night).elevation, 0.0);
  const SunSettings real = RealSunSettings(night);
  EXPECT_TRUE(real.real_sun);
  // Compared exactly, because the negative elevation is replaced by 0 and not merely computed
  // close to it.
  EXPECT_EQ(real.elevation, 0.0);
  EXPECT_TRUE(real.IsValid());
}

TEST(SunPosition, SubsolarPointOnTheSolstice) {
  // At 12:00 UTC on 21 June the sun stands over the tropic of Cancer, near the Greenwich meridian.
  SunSettings noon;
  // With no offset the local hour is the UTC hour.
  noon.utc_offset = 0.0;
  noon.hour = 12.0;
  const GeographicPoint point = SubsolarPoint(noon);
  EXPECT_NEAR(point.latitude, 23.44, 0.05);
  // The sun crosses one degree of longitude in four minutes, so this tolerance covers the roughly
  // two minutes between clock noon and solar noon in late June.
  EXPECT_NEAR(point.longitude, 0.0, 1.0);
  noon.hour = 0.0;
  const GeographicPoint midnight = SubsolarPoint(noon);
  // The longitude is wrapped into -180 (included) to 180 (excluded). At midnight the point lies
  // near the 180 degree meridian and may fall on either side of it, hence the absolute value
  // below.
  EXPECT_GE(midnight.longitude, -180.0);
  EXPECT_LT(midnight.longitude, 180.0);
  EXPECT_GT(std::abs(midnight.longitude), 179.0);
}

TEST(SunPosition, DaysInMonth) {
  // 1900 divides by 100 but not by 400, so it has no leap day; 2000 divides by 400 and has one.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2026, 4), 30);
  // A month out of range gives zero days.
  EXPECT_EQ(DaysInMonth(2026, 13), 0);
}

TEST(SunSettingsTowards, AnglesOfADirection) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  SunSettings start;
  // Starting angles that differ from the computed ones show which angles a case keeps.
  start.azimuth = 123.0;
  start.elevation = 30.0;
  start.shadows = true;
  struct Case {
    const char* name;
    cgmath::Vector3<double> direction;
    double azimuth;
    double elevation;
  };
  // A zero or non-finite direction keeps both starting angles. Straight up has no bearing, so only
  // the azimuth is kept. A downward direction keeps its bearing but its elevation is raised to 0.
  const Case cases[] = {
      {"zero", {0, 0, 0}, 123.0, 30.0},
      {"not finite", {kInf, 0, 1}, 123.0, 30.0},
      {"NaN", {std::nan(""), 1, 0}, 123.0, 30.0},
      {"straight up keeps the azimuth", {0, 0, 1}, 123.0, 90.0},
      {"south", {0, -1, 0}, 180.0, 0.0},
      {"east", {1, 0, 0}, 90.0, 0.0},
      {"west", {-1, 0, 1}, 270.0, 45.0},
      {"downward", {0, 1, -1}, 0.0, 0.0},
      {"just west of north", {-1e-17, 1, 0}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SunSettings result = SunSettingsTowards(c.direction, start);
    EXPECT_NEAR(result.azimuth, c.azimuth, 1e-9);
    // For x = -1e-17 the bearing is a tiny negative angle, and adding 360 to it rounds to exactly
    // 360. That is outside the valid range, so the result has to wrap to 0.
    EXPECT_LT(result.azimuth, 360.0);
    EXPECT_NEAR(result.elevation, c.elevation, 1e-9);
    EXPECT_TRUE(result.shadows);
    EXPECT_FALSE(result.real_sun);
  }
}

TEST(SunSettingsTowards, RoundTripsThroughTheDirection) {
  SunSettings sun;
  sun.azimuth = 287.5;
  sun.elevation = 12.25;
  // The second argument is default settings, so the angles can come back only through the vector.
  // At 287.5 degrees x is negative and y positive, which also covers the quadrant where a negative
  // angle is lifted by 360.
  const SunSettings back = SunSettingsTowards(SunDirection(sun), SunSettings{});
  EXPECT_NEAR(back.azimuth, 287.5, 1e-9);
  EXPECT_NEAR(back.elevation, 12.25, 1e-9);
}

}  // namespace
}  // namespace model
