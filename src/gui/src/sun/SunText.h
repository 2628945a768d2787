// The texts the Sun panel shows: clock times, UTC offsets, the site, the sun's status line, and the names of the
// fields of stored settings that had to be brought into range.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/sun/SunFacts.h"

namespace gui::detail {

// "05:30"; the value's minutes limited to 00:00 .. 23:59.
std::string FormatClockTime(double hours);
// "UTC+2, summer time", "UTC+5:30", "UTC−3" (with the minus sign U+2212).
std::string FormatOffsetText(const model::SunSettings& sun);
// "48.86° N, 2.35° E".
std::string FormatCoordinates(double latitude, double longitude);
// The place name, or the coordinates when there is none.
std::string FormatPlace(const model::SunSettings& sun);
// "Sun 215°, 59° high  ·  sunrise 05:30, sunset 21:59".
std::string FormatSunStatus(const model::SunSettings& sun);

// Brings every field that IsValid refuses into its range, one field at a time, and names the fields it changed,
// so that settings stored by an older or hand-edited file can be edited and committed again.
std::vector<std::string_view> BringIntoRange(model::SunSettings& sun);
// "Corrected out-of-range values of the saved sun: Latitude, Day."
std::string FormatCorrectedFields(const std::vector<std::string_view>& fields);

}  // namespace gui::detail
