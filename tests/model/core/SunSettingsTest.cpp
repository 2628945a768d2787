// Tests of sun settings validity and equality.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/SunSettings.h"

namespace model {
namespace {

// Each row edits settings that start out valid, so a wrong result points at the field named in the
// row.
TEST(SunSettings, Validity) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(SunSettings&)> change;
    bool valid;
  };
  // Azimuth stops short of 360, which is the same bearing as 0, and hour stops short of 24. The
  // limits 90 for elevation, -90 for latitude, 180 for longitude and 14 for the offset are
  // themselves valid. The row for month 13 also sets day 1, so the day cannot be what makes it
  // fail.
  const Case cases[] = {
      {"defaults", [](SunSettings&) {}, true},
      {"azimuth 0", [](SunSettings& s) { s.azimuth = 0; }, true},
      {"azimuth 360", [](SunSettings& s) { s.azimuth = 360; }, false},
      {"azimuth negative", [](SunSettings& s) { s.azimuth = -0.5; }, false},
      {"azimuth NaN", [](SunSettings& s) { s.azimuth = kNan; }, false},
      {"elevation 90", [](SunSettings& s) { s.elevation = 90; }, true},
      {"elevation above 90", [](SunSettings& s) { s.elevation = 90.01; }, false},
      {"latitude -90", [](SunSettings& s) { s.latitude = -90; }, true},
      {"latitude beyond", [](SunSettings& s) { s.latitude = 90.5; }, false},
      {"longitude 180", [](SunSettings& s) { s.longitude = 180; }, true},
      {"longitude infinite", [](SunSettings& s) { s.longitude = INFINITY; }, false},
      {"offset 14", [](SunSettings& s) { s.utc_offset = 14; }, true},
      {"offset -12.5", [](SunSettings& s) { s.utc_offset = -12.5; }, false},
      {"year 0", [](SunSettings& s) { s.year = 0; }, false},
      {"year 9999", [](SunSettings& s) { s.year = 9999; }, true},
      {"leap day", [](SunSettings& s) { s.year = 2024, s.month = 2, s.day = 29; }, true},
      {"leap day of 1900", [](SunSettings& s) { s.year = 1900, s.month = 2, s.day = 29; }, false},
      {"leap day of 2000", [](SunSettings& s) { s.year = 2000, s.month = 2, s.day = 29; }, true},
      {"April 31", [](SunSettings& s) { s.month = 4, s.day = 31; }, false},
      {"month 13", [](SunSettings& s) { s.month = 13, s.day = 1; }, false},
      {"day 0", [](SunSettings& s) { s.day = 0; }, false},
      {"hour 24", [](SunSettings& s) { s.hour = 24; }, false},
      {"hour NaN", [](SunSettings& s) { s.hour = kNan; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings for each row keep one row's change from leaking into the next.
    SunSettings sun;
    c.change(sun);
    EXPECT_EQ(sun.IsValid(), c.valid);
  }
}

TEST(SunSettings, EqualityComparesEveryFieldAndNeverMatchesNan) {
  SunSettings a;
  SunSettings b;
  EXPECT_EQ(a, b);
  // The zone name alone makes two settings differ, even with all the numbers equal.
  b.time_zone = "Europe/Paris";
  EXPECT_NE(a, b);
  // Resets b, so that the hour is the only difference in the next comparison.
  b = a;
  b.hour = 15.5;
  EXPECT_NE(a, b);
  // NaN is unequal to itself, so settings holding one differ even from themselves. Code that
  // compares settings to detect a change would see a change every time.
  a.azimuth = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(a, a);
}

}  // namespace
}  // namespace model
