// The sun and site of a model: shadows, a hand-placed or computed sun, the site, date and time.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// Days in a month of the proleptic Gregorian calendar; 0 for a month outside 1..12.
int32_t DaysInMonth(int32_t year, int32_t month);

// A new model's site is Brussels on the afternoon of the 2026 summer solstice, shadows off, sun placed by hand.
struct SunSettings {
  bool shadows = false;
  double azimuth = 215.0;   // degrees from north toward the sun, [0, 360)
  double elevation = 40.0;  // degrees above the horizon, [0, 90]
  bool real_sun = false;    // true: follows the site, date and time; false: the two angles above
  double latitude = 50.85;  // degrees north, [-90, 90]
  double longitude = 4.35;  // degrees east, [-180, 180]
  std::string location = "Brussels, Belgium";
  std::string time_zone = "Europe/Brussels";
  double utc_offset = 2.0;  // hours ahead of UTC, summer time included, [-12, 14]
  int32_t year = 2026;
  int32_t month = 6;
  int32_t day = 21;
  double hour = 15.0;  // local time, [0, 24)

  bool IsValid() const;
  // Sets `utc_offset` from the time zone for the settings' own date and clock time, keeping the current offset
  // through a repeated clock hour; unchanged when the zone is unknown or the date and time are not a clock time.
  void RefreshUtcOffset();
  // Doubles compare with ==, so settings holding a NaN never equal anything.
  friend bool operator==(const SunSettings&, const SunSettings&) = default;
};

}  // namespace model
