// Sun settings validity, the calendar it relies on, and the repair of the sun's texts.
#include "model/SunSettings.h"

#include <cmath>

#include "core/detail/SunText.h"
#include "foundation/text/Utf8.h"

namespace model {

// A month outside 1 to 12 has 0 days, so IsValid refuses every day in it without testing the month
// itself. By the leap rule 2000 has a 29 February and 1900 does not.
int32_t DaysInMonth(int32_t year, int32_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    default:
      return 0;
  }
}

bool SunSettings::IsValid() const {
  for (const double value : {azimuth, elevation, latitude, longitude, utc_offset, hour}) {
    if (!std::isfinite(value)) return false;
  }
  // Azimuth 360 and hour 24 are refused because they would be second spellings of 0 and of the
  // next day's start.
  return azimuth >= 0.0 && azimuth < 360.0 && elevation >= 0.0 && elevation <= 90.0 && latitude >= -90.0 &&
         latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0 && utc_offset >= -12.0 && utc_offset <= 14.0 &&
         year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month) && hour >= 0.0 && hour < 24.0;
}

}  // namespace model

namespace model::detail {

// Works on its own copy and touches just the two texts; the numbers are not checked here.
SunSettings WithRepairedText(SunSettings sun) {
  sun.location = RepairUtf8(sun.location);
  sun.time_zone = RepairUtf8(sun.time_zone);
  return sun;
}

}  // namespace model::detail
