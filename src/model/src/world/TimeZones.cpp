// Offsets of the site tables' time zones at an instant and at a local clock time.
#include "model/TimeZones.h"

#include <algorithm>
#include <cmath>

#include "world/detail/ZoneRule.h"

namespace model {
namespace {

// Keeps the calendar arithmetic of far-off instants inside 64 bits; such instants keep a year's rule all the same.
constexpr int64_t kInstantLimit = int64_t{1} << 52;

// Filled by position, so the order must match SummerRule's fields.
detail::SummerRule RuleOf(const TimeZone& zone) {
  return {zone.standard_offset, zone.daylight_saving, zone.start_month, zone.start_week,  zone.start_weekday,
          zone.start_time,      zone.end_month,       zone.end_week,    zone.end_weekday, zone.end_time};
}

int64_t RoundedMinutes(double hours) {
  return std::llround(hours * 60.0);
}

}  // namespace

// Uses the transition table for a listed year and the yearly rule for the others. Years are UTC
// years, as are the minutes.
int32_t TimeZone::OffsetAt(int64_t instant_minutes) const {
  const int64_t minute = std::clamp(instant_minutes, -kInstantLimit, kInstantLimit);
  const int64_t year = detail::CivilFromDays(detail::FloorDivide(minute, 1440)).year;
  const auto years = TimeZoneYears().subspan(first_year, year_count);
  const auto row = std::ranges::find(years, year, &TimeZoneYear::year);
  if (row == years.end()) return detail::RuleOffsetAt(RuleOf(*this), year, minute);
  const int64_t into_year = minute - detail::DaysFromCivil(year, 1, 1) * 1440;
  int32_t offset = row->offset;
  for (const TimeZoneTransition& transition :
       TimeZoneTransitions().subspan(row->first_transition, row->transition_count)) {
    // Relies on transitions in ascending order; one takes effect at its own minute.
    if (transition.minute > into_year) break;
    offset = transition.offset;
  }
  return offset;
}

// Inverts OffsetAt by trial: an offset fits when the instant it implies has that same offset.
double TimeZone::OffsetForLocalTime(int32_t year, int32_t month, int32_t day, double hour,
                                    std::optional<double> hint_hours) const {
  // Out-of-range clock times are read as the nearest representable ones; callers check validity themselves.
  const double clock_hours = std::isfinite(hour) ? std::clamp(hour, -48.0, 48.0) : 0.0;
  const int64_t local = detail::DaysFromCivil(year, std::clamp(month, 1, 12), std::clamp(day, 1, 31)) * 1440 +
                        RoundedMinutes(clock_hours);
  // Tried first because a repeated hour has two fitting offsets. If clocks fall from 120 to 60 at
  // 01:00 UTC, local 02:30 keeps a hint of 2 hours, but gets 1 without one.
  if (hint_hours && std::isfinite(*hint_hours) && std::abs(*hint_hours) <= 48.0) {
    const int64_t hint = RoundedMinutes(*hint_hours);
    if (OffsetAt(local - hint) == hint) return static_cast<double>(hint) / 60.0;
  }
  const int32_t first = OffsetAt(local - standard_offset);
  const int32_t second = OffsetAt(local - first);
  if (OffsetAt(local - second) == second) return second / 60.0;
  // Reached when neither guess fits, as in a skipped hour. If clocks rise from 60 to 120 at 01:00
  // UTC, local 02:30 gives first 120 and second 60, and the larger wins.
  return std::max(first, second) / 60.0;
}

// The magnitude bound keeps the rounding within integer range. No date is consulted: anything
// above standard time counts.
bool TimeZone::IsDaylightOffset(double offset_hours) const {
  return std::isfinite(offset_hours) && std::abs(offset_hours) < 1e6 && RoundedMinutes(offset_hours) > standard_offset;
}

// Matches the exact name, case included; null when none does.
const TimeZone* FindTimeZone(std::string_view name) {
  const auto zones = TimeZones();
  const auto found = std::ranges::find_if(zones, [&](const TimeZone& zone) { return name == zone.name; });
  return found == zones.end() ? nullptr : &*found;
}

}  // namespace model
