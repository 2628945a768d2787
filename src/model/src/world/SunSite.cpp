// Moving sun settings to a city, a point or an instant with the UTC offset their time zone gives there.
#include "model/SunSite.h"

#include <algorithm>
#include <cmath>

#include "model/TimeZones.h"
#include "world/detail/ZoneRule.h"

namespace model {
namespace {

// Derives a UTC offset from a place, a clock time or an instant. Moving to a city or point keeps
// the date and hour and looks up the offset for that clock reading, so the instant may shift;
// moving to an instant runs the other way, from UTC through the offset to a local date and hour.
// Settings are changed on a copy, except by RefreshUtcOffset, which works in place.
constexpr double kNamedPlaceKm = 15.0;
constexpr double kLastMinuteOfDay = 23.0 + 59.0 / 60.0;
// The sun settings hold years 1 to 9999; instants are kept to that span, widened by the largest offsets.
const int64_t kFirstInstant = detail::DaysFromCivil(1, 1, 1) * 86400 + 14 * 3600;
const int64_t kLastInstant = detail::DaysFromCivil(10000, 1, 1) * 86400 - 14 * 3600 - 1;

// Infinities pass through, as the callers' clamp handles them; NaN would survive it.
double Finite(double value) {
  return std::isnan(value) ? 0.0 : value;
}

}  // namespace

// Leaves the offset untouched when the zone is unknown or the month or hour is unusable. The old
// offset goes in as the hint, so it survives a clock time that occurs twice.
void SunSettings::RefreshUtcOffset() {
  const TimeZone* zone = FindTimeZone(time_zone);
  if (zone == nullptr || DaysInMonth(year, month) == 0 || !std::isfinite(hour)) return;
  utc_offset = zone->OffsetForLocalTime(year, month, day, hour, utc_offset);
}

SunSettings SunSettingsAtCity(const SunSettings& sun, const City& city) {
  SunSettings moved = sun;
  moved.latitude = city.latitude;
  moved.longitude = city.longitude;
  moved.location = CityLabel(city);
  moved.time_zone = TimeZones()[city.time_zone].name;
  // Must follow the zone assignment, because the lookup reads `time_zone`.
  moved.RefreshUtcOffset();
  return moved;
}

SunSettings SunSettingsAtPoint(const SunSettings& sun, double latitude, double longitude) {
  SunSettings moved = sun;
  moved.latitude = std::clamp(Finite(latitude), -90.0, 90.0);
  moved.longitude = std::clamp(Finite(longitude), -180.0, 180.0);
  const NearbyCity nearest = NearestCity(moved.latitude, moved.longitude);
  // A point farther out loses the name but still takes the nearest city's zone.
  moved.location = nearest.kilometres <= kNamedPlaceKm ? CityLabel(*nearest.city) : std::string();
  moved.time_zone = TimeZones()[nearest.city->time_zone].name;
  moved.RefreshUtcOffset();
  return moved;
}

SunSettings SunSettingsAtInstant(const SunSettings& sun, int64_t instant_seconds) {
  SunSettings moved = sun;
  const int64_t instant = std::clamp(instant_seconds, kFirstInstant, kLastInstant);
  int64_t offset_seconds = 0;
  if (const TimeZone* zone = FindTimeZone(sun.time_zone)) {
    const int32_t offset = zone->OffsetAt(detail::FloorDivide(instant, 60));
    moved.utc_offset = offset / 60.0;
    offset_seconds = int64_t{offset} * 60;
  } else if (std::isfinite(sun.utc_offset)) {
    offset_seconds = std::llround(std::clamp(sun.utc_offset, -14.0, 14.0) * 3600.0);
  }
  const int64_t local = instant + offset_seconds;
  // Flooring keeps the time of day non-negative before 1970: local second -1 is day -1, minute
  // 1439.
  const int64_t day_number = detail::FloorDivide(local, 86400);
  const detail::CivilDate date = detail::CivilFromDays(day_number);
  moved.year = static_cast<int32_t>(date.year);
  moved.month = date.month;
  moved.day = date.day;
  // Integer division drops the seconds, so 14:30:45 becomes 14.5.
  const auto minute_of_day = static_cast<double>((local - day_number * 86400) / 60);
  moved.hour = std::min(minute_of_day / 60.0, kLastMinuteOfDay);
  return moved;
}

SunTimes LocalSunTimes(const SunSettings& sun) {
  SunTimes times = ComputeSunTimes(sun);
  const TimeZone* zone = FindTimeZone(sun.time_zone);
  if (zone == nullptr || !std::isfinite(sun.utc_offset) || std::abs(sun.utc_offset) > 48.0) return times;
  const int64_t midnight =
      detail::DaysFromCivil(sun.year, std::clamp(sun.month, 1, 12), std::clamp(sun.day, 1, 31)) * 1440;
  auto in_zone_time = [&](double& hour) {
    if (!std::isfinite(hour)) return;
    // Subtracting the settings' offset turns the local hour into UTC minutes, which OffsetAt
    // expects.
    const auto instant = static_cast<int64_t>(std::floor((hour - sun.utc_offset) * 60.0)) + midnight;
    // Shifts the hour by the difference in offsets: 6.0 at offset 1, where the zone gives 120
    // minutes, becomes 7.0.
    hour = zone->OffsetAt(instant) / 60.0 - sun.utc_offset + hour;
  };
  if (times.has_sunrise) in_zone_time(times.sunrise);
  if (times.has_sunset) in_zone_time(times.sunset);
  return times;
}

}  // namespace model
