// Moving sun settings to a city, a point or an instant, keeping the UTC offset in step with the site's time zone.
// None of these touch the sun's angles; callers pass the result through RealSunSettings to follow the site.
#pragma once

#include <cstdint>

#include "model/Cities.h"
#include "model/SunPosition.h"
#include "model/SunSettings.h"

namespace model {

[[nodiscard]] SunSettings SunSettingsAtCity(const SunSettings& sun, const City& city);
// A click on the world map: the place is named after the nearest city within 15 km; the zone is the nearest
// city's whatever the distance.
[[nodiscard]] SunSettings SunSettingsAtPoint(const SunSettings& sun, double latitude, double longitude);
// The site's date, clock time (whole minutes, at most 23:59) and offset at an instant in seconds since 1970 UTC,
// kept within the years 1 to 9999. Without a known zone the settings' own offset is used and kept.
[[nodiscard]] SunSettings SunSettingsAtInstant(const SunSettings& sun, int64_t instant_seconds);
// Sunrise and sunset in the zone's clock time of their moment, so a clock change during the day moves them.
[[nodiscard]] SunTimes LocalSunTimes(const SunSettings& sun);

}  // namespace model
