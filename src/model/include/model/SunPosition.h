// Where the sun stands for a site, a date and a clock time, and when it rises and sets.
#pragma once

#include <utility>

#include "model/SunSettings.h"

namespace model {

// An hour counts only when its flag is set. With neither sunrise nor sunset, `up_all_day` tells polar day from
// polar night.
struct SunTimes {
  double sunrise = 0.0;
  bool has_sunrise = false;
  double sunset = 0.0;
  bool has_sunset = false;
  bool up_all_day = false;
};

struct SolarTermValues {
  double utc_hour = 0.0;
  double declination = 0.0;       // radians
  double equation_of_time = 0.0;  // minutes
};

struct SunAngles {
  double azimuth = 0.0;
  // Apparent (refraction included) and negative below the horizon.
  double elevation = 0.0;
};

struct GeographicPoint {
  double latitude = 0.0;
  double longitude = 0.0;  // [-180, 180)
};

// The low-precision solar coordinates the other computations share; the stored angles are ignored.
SolarTermValues SolarTerms(const SunSettings& sun);
SunAngles ComputeSunAngles(const SunSettings& sun);
// Clock hours at the site on the settings' date; the settings' hour is ignored.
SunTimes ComputeSunTimes(const SunSettings& sun);
// Where the sun stands overhead at the settings' date and time.
GeographicPoint SubsolarPoint(const SunSettings& sun);
// The settings with the computed angles, the elevation put on the horizon at night, and `real_sun` set.
SunSettings RealSunSettings(const SunSettings& sun);

}  // namespace model
