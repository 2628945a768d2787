// What the Sun panel shows about settings the user is still editing, as plain values: where the sun stands, when
// it rises and sets, the cities to choose from, the land of the world map, and the settings moved to a new site or
// instant. The kernel's tables and formulas stay behind this header; the settings are the plain record the
// presentation carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/SunSettings.h"

namespace application {

// Degrees: the azimuth from north toward the sun, the apparent elevation (negative below the horizon).
struct SunDirection {
  double azimuth = 0.0;
  double elevation = 0.0;
};

// Clock hours at the site; an hour counts only when its flag is set. With neither, `up_all_day` tells polar day
// from polar night.
struct SunDayTimes {
  double sunrise = 0.0;
  bool has_sunrise = false;
  double sunset = 0.0;
  bool has_sunset = false;
  bool up_all_day = false;
};

// Degrees north and east.
struct EarthPoint {
  double latitude = 0.0;
  double longitude = 0.0;
};

// A city of the site tables: "Brussels, Belgium" and its row.
struct SiteCity {
  std::string label;
  size_t row = 0;
};

struct NearestSiteCity {
  std::string label;
  double kilometres = 0.0;
};

[[nodiscard]] SunDirection SunDirectionAt(const model::SunSettings& sun);
// Sunrise and sunset in the zone's clock time of their moment; the settings' hour is ignored.
[[nodiscard]] SunDayTimes SunDayTimesAt(const model::SunSettings& sun);
// Where the sun stands overhead at the settings' date and time.
[[nodiscard]] EarthPoint SubsolarPointAt(const model::SunSettings& sun);
// Whether the settings' UTC offset is summer time in their time zone; false for an unknown zone.
[[nodiscard]] bool IsSummerTime(const model::SunSettings& sun);
// Days in a month of the proleptic Gregorian calendar; 0 for a month outside 1..12.
[[nodiscard]] int32_t DaysInMonth(int32_t year, int32_t month);

// The settings with the computed angles, the elevation put on the horizon at night, and the real sun on.
[[nodiscard]] model::SunSettings FollowRealSun(const model::SunSettings& sun);
// The site moved to a city of SearchSiteCities, a point of the world map or an instant in seconds since 1970 UTC,
// the offset kept in step with the site's zone; the angles are left for FollowRealSun.
[[nodiscard]] model::SunSettings MoveSunToCity(const model::SunSettings& sun, const SiteCity& city);
[[nodiscard]] model::SunSettings MoveSunToPoint(const model::SunSettings& sun, double latitude, double longitude);
[[nodiscard]] model::SunSettings MoveSunToInstant(const model::SunSettings& sun, int64_t instant_seconds);

// Up to `limit` cities for a typed query, the best matches first; an empty query finds nothing.
[[nodiscard]] std::vector<SiteCity> SearchSiteCities(std::string_view query, size_t limit);
[[nodiscard]] NearestSiteCity NearestSiteCityTo(double latitude, double longitude);

// The land areas of the world as a fixed triangle mesh: its corners, and three corner indices per triangle.
[[nodiscard]] const std::vector<EarthPoint>& WorldLandCorners();
[[nodiscard]] std::span<const uint16_t> WorldLandTriangles();

}  // namespace application
