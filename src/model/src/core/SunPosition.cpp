// The solar position after the general solar position calculation published by NOAA, and the sunrise and sunset
// search built on it.
#include "model/SunPosition.h"

#include <algorithm>
#include <cmath>

namespace model {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
// The sun counts as up while its apparent elevation is at least this far below the horizon.
constexpr double kUpElevation = -0.27;
// One sample per quarter hour. A rise and a set that both fall between two neighbouring samples go
// unnoticed.
constexpr int kDaySamples = 96;
// Halving a quarter hour 24 times leaves an interval of about 0.00005 seconds.
constexpr int kBisectionSteps = 24;

double SinDegrees(double degrees) {
  return std::sin(degrees * kRadiansPerDegree);
}
double CosDegrees(double degrees) {
  return std::cos(degrees * kRadiansPerDegree);
}

// Meeus's day number of the civil date at 0 h UTC.
double JulianDay(int32_t year, int32_t month, int32_t day) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the year's end. For 1 January 2000, y is 1999, m is 14 and b is -13, and the result is
  // 2451544.5.
  const int32_t y = month < 3 ? year - 1 : year;
  const int32_t m = month < 3 ? month + 13 : month + 1;
  const int32_t b = 2 - y / 100 + y / 400;
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * m) + day + b - 1524.5;
}

// Takes and returns degrees; the formulas give arcseconds, hence the division by 3600. At the
// horizon the polynomial gives 1735 / 3600, about 0.48 degrees. It also covers the range around
// zero elevation, where the branches that divide by the tangent would fail.
double Refraction(double elevation) {
  if (elevation > 85.0) return 0.0;
  const double t = std::tan(elevation * kRadiansPerDegree);
  if (elevation > 5.0) return (58.1 / t - 0.07 / (t * t * t) + 0.000086 / std::pow(t, 5)) / 3600.0;
  if (elevation > -0.575) {
    return (1735.0 + elevation * (-518.2 + elevation * (103.4 + elevation * (-12.79 + elevation * 0.711)))) / 3600.0;
  }
  return -20.772 / t / 3600.0;
}

double NormalisedAzimuth(double azimuth) {
  if (azimuth < 0.0) azimuth += 360.0;
  // A tiny negative azimuth can round to exactly 360 in the addition above; turning it into 0
  // keeps the result below 360.
  return azimuth >= 360.0 ? 0.0 : azimuth;
}

// Positive while the sun is up at clock hour `hour`.
double UpMargin(SunSettings sun, double hour) {
  // The settings are a copy, so the caller keeps its own hour.
  sun.hour = hour;
  return ComputeSunAngles(sun).elevation - kUpElevation;
}

double SampleHour(int index) {
  // The last sample would be hour 24, which SunSettings::IsValid refuses, so it stops just short
  // of midnight.
  return std::min(23.999999, 24.0 * index / kDaySamples);
}

// Bisects for the moment the sun crosses the up limit. The sun must be up at one end and down at
// the other; lo keeps the state it began with, so the same loop serves sunrise and sunset.
double Crossing(const SunSettings& sun, double lo, double hi) {
  const bool lo_down = UpMargin(sun, lo) < 0.0;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double mid = (lo + hi) / 2.0;
    if ((UpMargin(sun, mid) < 0.0) == lo_down) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return (lo + hi) / 2.0;
}

}  // namespace

SolarTermValues SolarTerms(const SunSettings& sun) {
  // May fall outside 0 to 24: local hour 1 at offset +2 gives -1, which the day fraction below
  // reads as 23 h on the previous day.
  const double h = sun.hour - sun.utc_offset;
  // Julian centuries since noon UTC on 1 January 2000, where t is 0.
  const double t = (h / 24.0 + JulianDay(sun.year, sun.month, sun.day) - 2451545.0) / 36525.0;
  const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
  const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double c = SinDegrees(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                   SinDegrees(2.0 * m) * (0.019993 - 0.000101 * t) + SinDegrees(3.0 * m) * 0.000289;
  const double omega = 125.04 - 1934.136 * t;
  const double lambda = l0 + c - 0.00569 - 0.00478 * SinDegrees(omega);
  const double eps0 = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60.0) / 60.0;
  const double eps = eps0 + 0.00256 * CosDegrees(omega);
  const double declination = std::asin(SinDegrees(eps) * SinDegrees(lambda));
  const double y2 = std::pow(std::tan(eps * kRadiansPerDegree / 2.0), 2);
  // In minutes of time: the factor in front is 4 minutes per degree times the degrees in a radian.
  const double equation =
      229.1831180523293 *
      (y2 * SinDegrees(2.0 * l0) - 2.0 * e * SinDegrees(m) + 4.0 * e * y2 * SinDegrees(m) * CosDegrees(2.0 * l0) -
       0.5 * y2 * y2 * SinDegrees(4.0 * l0) - 1.25 * e * e * SinDegrees(2.0 * m));
  // The units differ: hours, radians and minutes, in that order. Callers convert each one
  // themselves.
  return {h, declination, equation};
}

SunAngles ComputeSunAngles(const SunSettings& sun) {
  const SolarTermValues terms = SolarTerms(sun);
  const double phi = sun.latitude * kRadiansPerDegree;
  // The bracket is solar time in minutes, and a quarter of it is degrees, with noon moved to 0.
  // Longitude 15 at 11 h UTC with no equation of time gives (60 + 660) * 0.25 - 180 = 0.
  const double hour_angle =
      ((4.0 * sun.longitude + 60.0 * terms.utc_hour + terms.equation_of_time) * 0.25 - 180.0) * kRadiansPerDegree;
  // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
  const double cos_zenith = std::clamp(
      std::sin(phi) * std::sin(terms.declination) + std::cos(phi) * std::cos(terms.declination) * std::cos(hour_angle),
      -1.0, 1.0);
  const double elevation = 90.0 - std::acos(cos_zenith) * kDegreesPerRadian;
  // The atan2 measures from south, so 180 is added to measure from north. At solar noon with the
  // sun south of the observer it yields 0, and the azimuth becomes 180.
  const double azimuth = std::fmod(std::atan2(std::sin(hour_angle), std::cos(hour_angle) * std::sin(phi) -
                                                                        std::tan(terms.declination) * std::cos(phi)) *
                                           kDegreesPerRadian +
                                       180.0,
                                   360.0);
  return {NormalisedAzimuth(azimuth), elevation + Refraction(elevation)};
}

// Walks the day in samples and refines the first upward and the first downward crossing. Sunset
// can come before sunrise within the clock day, so each is looked for independently.
SunTimes ComputeSunTimes(const SunSettings& sun) {
  SunTimes times;
  double previous = UpMargin(sun, 0.0);
  for (int i = 1; i <= kDaySamples && !(times.has_sunrise && times.has_sunset); ++i) {
    const double current = UpMargin(sun, SampleHour(i));
    const double lo = 24.0 * (i - 1) / kDaySamples;
    if (!times.has_sunrise && previous < 0.0 && current >= 0.0) {
      times.sunrise = Crossing(sun, lo, SampleHour(i));
      times.has_sunrise = true;
    } else if (!times.has_sunset && previous >= 0.0 && current < 0.0) {
      times.sunset = Crossing(sun, lo, SampleHour(i));
      times.has_sunset = true;
    }
    previous = current;
  }
  // Without a crossing the sun stayed on one side at every sample, and the noon reading tells
  // polar day from polar night.
  times.up_all_day = !times.has_sunrise && !times.has_sunset && UpMargin(sun, 12.0) >= 0.0;
  return times;
}

// The longitude is the one whose hour angle in ComputeSunAngles is zero. With no equation of time,
// 12 h UTC gives 0 and 18 h gives -90.
GeographicPoint SubsolarPoint(const SunSettings& sun) {
  const SolarTermValues terms = SolarTerms(sun);
  double x = std::fmod(-0.25 * terms.equation_of_time + (-15.0 * terms.utc_hour + 180.0) + 180.0, 360.0);
  // fmod keeps the sign of its input, so negative remainders are lifted before the shift to -180
  // up to 180.
  if (x < 0.0) x += 360.0;
  return {terms.declination * kDegreesPerRadian, x - 180.0};
}

SunSettings RealSunSettings(const SunSettings& sun) {
  SunSettings result = sun;
  const SunAngles angles = ComputeSunAngles(sun);
  result.real_sun = true;
  result.azimuth = angles.azimuth;
  // A sun below the horizon is held at elevation 0, which keeps the elevation in the range IsValid
  // accepts.
  result.elevation = std::clamp(angles.elevation, 0.0, 90.0);
  return result;
}

}  // namespace model
