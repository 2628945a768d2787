// The Sun panel's texts: clock times, UTC offsets, the site, the status line and corrected fields.
#include "sun/SunText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "application/sun/SunFacts.h"

namespace gui::detail {
namespace {

// Turns sun settings into the panel's texts and repairs stored settings. Clock times and offsets
// are made finite and clamped before they become integers, so the formatters can be given values
// that were never repaired. BringIntoRange changes its argument in place and returns the names of
// the changed fields, which FormatCorrectedFields joins into one sentence.
constexpr char kMinusSign[] = "\xE2\x88\x92";
constexpr char kSeparator[] = "  \xC2\xB7  ";
// Far from the calendar's ends, the values a corrected field takes when it holds no number at all.
const model::SunSettings kFallback;

std::string Degrees(double value) {
  return fmt::format("{:.0f}\xC2\xB0", value);
}

}  // namespace

std::string FormatClockTime(double hours) {
  // Rounding comes before the clamp: 23.995 hours rounds to 1440 minutes and is shown as 23:59,
  // not 24:00. A value that is not finite shows as 00:00.
  const double minutes = std::isfinite(hours) ? std::clamp(std::round(hours * 60.0), 0.0, 1439.0) : 0.0;
  const auto whole = static_cast<int>(minutes);
  return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

std::string FormatOffsetText(const model::SunSettings& sun) {
  const double offset = std::isfinite(sun.utc_offset) ? std::clamp(sun.utc_offset, -24.0, 24.0) : 0.0;
  // Rounding to whole minutes before splitting avoids a rest of 60: 5.999 hours becomes 360
  // minutes and reads UTC+6.
  const auto minutes = static_cast<int>(std::lround(offset * 60.0));
  const int hours = std::abs(minutes) / 60;
  const int rest = std::abs(minutes) % 60;
  // The sign comes from the total minutes, because the hours lose it: -0.5 gives 0 hours and 30
  // minutes but must still show a minus.
  const char* sign = minutes >= 0 ? "+" : kMinusSign;
  std::string text = rest == 0 ? fmt::format("UTC{}{}", sign, hours) : fmt::format("UTC{}{}:{:02}", sign, hours, rest);
  if (application::IsSummerTime(sun)) text += ", summer time";
  return text;
}

std::string FormatCoordinates(double latitude, double longitude) {
  return fmt::format("{:.2f}\xC2\xB0 {}, {:.2f}\xC2\xB0 {}", std::abs(latitude), latitude >= 0 ? "N" : "S",
                     std::abs(longitude), longitude >= 0 ? "E" : "W");
}

std::string FormatPlace(const model::SunSettings& sun) {
  return sun.location.empty() ? FormatCoordinates(sun.latitude, sun.longitude) : sun.location;
}

std::string FormatSunStatus(const model::SunSettings& sun) {
  // The elevation is computed afresh because the stored one is kept within 0 to 90 and cannot show
  // that the sun has set.
  const double elevation = application::SunDirectionAt(sun).elevation;
  std::string text = elevation < 0 ? "The sun is below the horizon"
                                   : fmt::format("Sun {}, {} high", Degrees(sun.azimuth), Degrees(elevation));
  text += kSeparator;
  const application::SunDayTimes times = application::SunDayTimesAt(sun);
  if (times.has_sunrise && times.has_sunset) {
    text += fmt::format("sunrise {}, sunset {}", FormatClockTime(times.sunrise), FormatClockTime(times.sunset));
  } else if (times.has_sunrise) {
    text += fmt::format("sunrise {}, no sunset", FormatClockTime(times.sunrise));
  } else if (times.has_sunset) {
    text += fmt::format("no sunrise, sunset {}", FormatClockTime(times.sunset));
  } else {
    text += times.up_all_day ? "up all day" : "down all day";
  }
  return text;
}

std::vector<std::string_view> BringIntoRange(model::SunSettings& sun) {
  std::vector<std::string_view> corrected;
  auto limit = [&](std::string_view name, double& value, double low, double high, double fallback) {
    // NaN compares false with both limits, so clamping cannot repair it and the fallback is used;
    // an infinity goes to the nearer limit.
    const double limited = std::isnan(value) ? fallback : std::clamp(value, low, high);
    if (limited == value) return;
    value = limited;
    corrected.push_back(name);
  };
  if (!(std::isfinite(sun.azimuth) && sun.azimuth >= 0.0 && sun.azimuth < 360.0)) {
    // A bearing wraps round instead of stopping at a limit: -30 becomes 330, and 725 becomes 5.
    sun.azimuth =
        std::isfinite(sun.azimuth) ? std::fmod(std::fmod(sun.azimuth, 360.0) + 360.0, 360.0) : kFallback.azimuth;
    if (sun.azimuth >= 360.0) sun.azimuth = 0.0;
    corrected.push_back("Azimuth");
  }
  limit("Elevation", sun.elevation, 0.0, 90.0, kFallback.elevation);
  limit("Latitude", sun.latitude, -90.0, 90.0, kFallback.latitude);
  limit("Longitude", sun.longitude, -180.0, 180.0, kFallback.longitude);
  limit("UTC offset", sun.utc_offset, -12.0, 14.0, kFallback.utc_offset);
  auto limit_whole = [&](std::string_view name, int32_t& value, int32_t low, int32_t high) {
    if (value >= low && value <= high) return;
    value = std::clamp(value, low, high);
    corrected.push_back(name);
  };
  // Year and month must be repaired before the day, whose upper limit depends on both: day 31 in
  // month 4 becomes 30.
  limit_whole("Year", sun.year, 1, 9999);
  limit_whole("Month", sun.month, 1, 12);
  limit_whole("Day", sun.day, 1, application::DaysInMonth(sun.year, sun.month));
  if (!(std::isfinite(sun.hour) && sun.hour >= 0.0 && sun.hour < 24.0)) {
    // The upper limit is 23:59 because 24 is itself out of range, so 24.5 becomes 23:59.
    sun.hour = std::isnan(sun.hour) ? kFallback.hour : std::clamp(sun.hour, 0.0, 23.0 + 59.0 / 60.0);
    corrected.push_back("Time");
  }
  return corrected;
}

std::string FormatCorrectedFields(const std::vector<std::string_view>& fields) {
  return fmt::format("Corrected out-of-range values of the saved sun: {}.", fmt::join(fields, ", "));
}

}  // namespace gui::detail
