// Tests of the Sun panel's texts and of bringing stored settings into range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sun/SunText.h"

namespace gui::detail {
namespace {

// Checks how sun settings turn into text and how stored values are forced into range. Most tests
// walk a table, starting each case from default settings and changing only the fields under test,
// so expected texts also depend on the default date and place. Non-ASCII characters are spelled as
// UTF-8 bytes. The last test joins both halves: it corrects a sun, then formats the corrected hour
// and the list of corrected fields.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SunText, ClockTimes) {
  // 23.99 hours is 23 hours and 59.4 minutes. Anything from 24 up would need a next day, so it
  // stays at 23:59; negative and NaN hours show midnight.
  const std::pair<double, const char*> cases[] = {{0.0, "00:00"},  {5.5, "05:30"},  {23.99, "23:59"},
                                                  {24.0, "23:59"}, {-1.0, "00:00"}, {kNaN, "00:00"}};
  for (const auto& [hours, text] : cases) EXPECT_EQ(FormatClockTime(hours), text) << hours;
}

TEST(SunText, OffsetTexts) {
  struct Case {
    double offset;
    const char* zone;
    const char* text;
  };
  // A hex escape takes in every hex digit that follows, so the literals are split before "9:30"
  // and "3" to keep these digits out of the last byte. The two Brussels cases share one date and
  // differ only in the offset; an unknown zone leaves the plain offset.
  const Case cases[] = {
      {5.75, "", "UTC+5:45"},
      {-9.5, "",
       "UTC\xE2\x88\x92"
       "9:30"},
      {0.0, "", "UTC+0"},
      {-3.0, "",
       "UTC\xE2\x88\x92"
       "3"},
      {2.0, "Europe/Brussels", "UTC+2, summer time"},
      {1.0, "Europe/Brussels", "UTC+1"},
      {2.0, "Nowhere/Else", "UTC+2"},
  };
  for (const Case& c : cases) {
    model::SunSettings sun;
    sun.utc_offset = c.offset;
    sun.time_zone = c.zone;
    EXPECT_EQ(FormatOffsetText(sun), c.text) << c.offset << " " << c.zone;
  }
}

TEST(SunText, PlaceAndStatus) {
  model::SunSettings sun;
  EXPECT_EQ(FormatPlace(sun), "Brussels, Belgium");
  // Without a name the place falls back to coordinates with two decimals, so 48.856 shows as
  // 48.86.
  sun.location.clear();
  sun.latitude = 48.856;
  sun.longitude = 2.352;
  EXPECT_EQ(FormatPlace(sun), "48.86\xC2\xB0 N, 2.35\xC2\xB0 E");
  sun.latitude = -33.87;
  sun.longitude = -70.65;
  // The sign turns into the letter S or W, and no minus is shown.
  EXPECT_EQ(FormatPlace(sun), "33.87\xC2\xB0 S, 70.65\xC2\xB0 W");

  const std::string status = FormatSunStatus(model::SunSettings{});
  // Only the sunrise hour and the first digit of the sunset are fixed, which leaves the exact
  // minutes open.
  EXPECT_TRUE(status.starts_with("Sun 215\xC2\xB0, 59\xC2\xB0 high  \xC2\xB7  sunrise 05:")) << status;
  EXPECT_NE(status.find(", sunset 2"), std::string::npos) << status;
  model::SunSettings polar;
  polar.latitude = 80.0;
  polar.hour = 12.0;
  EXPECT_TRUE(FormatSunStatus(polar).ends_with("up all day"));
  // Only the month changes, so the same noon at 80 degrees north goes from polar day to polar
  // night.
  polar.month = 12;
  EXPECT_EQ(FormatSunStatus(polar), "The sun is below the horizon  \xC2\xB7  down all day");
}

TEST(SunText, BringIntoRangeNamesEachCorrectedField) {
  struct Case {
    void (*spoil)(model::SunSettings&);
    std::vector<std::string_view> corrected;
  };
  const Case cases[] = {
      {[](model::SunSettings&) {}, {}},
      {[](model::SunSettings& s) { s.azimuth = 360.0; }, {"Azimuth"}},
      {[](model::SunSettings& s) { s.azimuth = -90.0; }, {"Azimuth"}},
      {[](model::SunSettings& s) { s.elevation = -0.0001; }, {"Elevation"}},
      {[](model::SunSettings& s) {
         s.latitude = 120.0;
         // NaN compares false with both ends of a range, so a plain below-or-above check would
         // miss it.
         s.longitude = kNaN;
       },
       {"Latitude", "Longitude"}},
      {[](model::SunSettings& s) { s.utc_offset = 14.5; }, {"UTC offset"}},
      {[](model::SunSettings& s) { s.year = 0; }, {"Year"}},
      {[](model::SunSettings& s) {
         s.month = 2;
         s.day = 30;
       },
       {"Day"}},
      {[](model::SunSettings& s) {
         // Day 31 is not named, because it fits the month that 13 is corrected to. The day has to
         // be judged against the corrected month.
         s.month = 13;
         s.day = 31;
       },
       {"Month"}},
      {[](model::SunSettings& s) {
         s.month = 0;
         s.day = 0;
       },
       {"Month", "Day"}},
      {[](model::SunSettings& s) { s.hour = 24.0; }, {"Time"}},
      {[](model::SunSettings& s) {
         // The hour is spoiled first but the azimuth is named first: names follow a fixed field
         // order.
         s.hour = std::numeric_limits<double>::infinity();
         s.azimuth = kNaN;
       },
       {"Azimuth", "Time"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    model::SunSettings sun;
    cases[i].spoil(sun);
    const model::SunSettings before = sun;
    EXPECT_EQ(BringIntoRange(sun), cases[i].corrected);
    EXPECT_TRUE(sun.IsValid());
    // An empty list promises that nothing was touched.
    if (cases[i].corrected.empty()) {
      EXPECT_EQ(sun, before);
    }
  }
  model::SunSettings late;
  late.hour = 24.0;
  BringIntoRange(late);
  EXPECT_EQ(FormatClockTime(late.hour), "23:59");
  EXPECT_EQ(FormatCorrectedFields({"Latitude", "Day"}),
            "Corrected out-of-range values of the saved sun: Latitude, Day.");
}

}  // namespace
}  // namespace gui::detail
