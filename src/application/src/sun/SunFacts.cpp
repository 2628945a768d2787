// The Sun panel's plain values, computed with the kernel's sun formulas, site tables and world outline.
#include "application/sun/SunFacts.h"

#include "model/Cities.h"
#include "model/SunPosition.h"
#include "model/SunSettings.h"
#include "model/SunSite.h"
#include "model/TimeZones.h"
#include "model/WorldOutline.h"

namespace application {

// Wraps the kernel's sun, city and outline functions in the plain types the Sun panel uses. The
// functions that move or follow the sun return new settings and leave their input unchanged, so
// nothing here commits to a model.
SunDirection SunDirectionAt(const model::SunSettings& sun) {
  const model::SunAngles angles = model::ComputeSunAngles(sun);
  return {.azimuth = angles.azimuth, .elevation = angles.elevation};
}

SunDayTimes SunDayTimesAt(const model::SunSettings& sun) {
  const model::SunTimes times = model::LocalSunTimes(sun);
  return {.sunrise = times.sunrise,
          .has_sunrise = times.has_sunrise,
          .sunset = times.sunset,
          .has_sunset = times.has_sunset,
          .up_all_day = times.up_all_day};
}

EarthPoint SubsolarPointAt(const model::SunSettings& sun) {
  const model::GeographicPoint point = model::SubsolarPoint(sun);
  return {.latitude = point.latitude, .longitude = point.longitude};
}

bool IsSummerTime(const model::SunSettings& sun) {
  // A time zone that is not found counts as having no summer time.
  const model::TimeZone* zone = model::FindTimeZone(sun.time_zone);
  return zone != nullptr && zone->IsDaylightOffset(sun.utc_offset);
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  return model::DaysInMonth(year, month);
}

model::SunSettings FollowRealSun(const model::SunSettings& sun) {
  return model::RealSunSettings(sun);
}

model::SunSettings MoveSunToCity(const model::SunSettings& sun, const SiteCity& city) {
  const std::span<const model::City> cities = model::Cities();
  // The row comes from SearchSiteCities and indexes the same table. A row past its end returns the
  // settings unchanged.
  return city.row < cities.size() ? model::SunSettingsAtCity(sun, cities[city.row]) : sun;
}

model::SunSettings MoveSunToPoint(const model::SunSettings& sun, double latitude, double longitude) {
  return model::SunSettingsAtPoint(sun, latitude, longitude);
}

model::SunSettings MoveSunToInstant(const model::SunSettings& sun, int64_t instant_seconds) {
  return model::SunSettingsAtInstant(sun, instant_seconds);
}

std::vector<SiteCity> SearchSiteCities(std::string_view query, size_t limit) {
  const model::City* first = model::Cities().data();
  std::vector<SiteCity> found;
  for (const model::City* city : model::SearchCities(query, limit)) {
    // The row is the distance from the table's first city, so a pointer to the third city gives 2.
    // This holds only while SearchCities returns pointers into the table that Cities returns.
    found.push_back({.label = model::CityLabel(*city), .row = static_cast<size_t>(city - first)});
  }
  return found;
}

NearestSiteCity NearestSiteCityTo(double latitude, double longitude) {
  // The city is dereferenced without a check, so NearestCity has to return one for any position.
  const model::NearbyCity nearest = model::NearestCity(latitude, longitude);
  return {.label = model::CityLabel(*nearest.city), .kilometres = nearest.kilometres};
}

const std::vector<EarthPoint>& WorldLandCorners() {
  // Converted once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::vector<EarthPoint> corners = [] {
    std::vector<EarthPoint> points;
    for (const model::OutlineVertex& vertex : model::WorldOutlineVertices()) {
      // The outline stores hundredths of a degree: 4550 becomes 45.5. Dividing by 100.0 keeps the
      // fraction. The order must stay as it is, because the triangle indices count vertices by
      // position.
      points.push_back({.latitude = vertex.latitude / 100.0, .longitude = vertex.longitude / 100.0});
    }
    return points;
  }();
  return corners;
}

// Each index names a corner in the list from WorldLandCorners.
std::span<const uint16_t> WorldLandTriangles() {
  return model::WorldOutlineIndices();
}

}  // namespace application
