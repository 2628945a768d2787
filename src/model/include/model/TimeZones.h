// The time zones of the site tables: each zone's standard offset and daylight-saving rule, with explicit rows for
// the years 2000 to 2100 whose clock changes the rule does not describe. The tables are generated at build time
// from the machine's zoneinfo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace model {

// Offsets are minutes east of UTC; instants are minutes since 1970-01-01 00:00 UTC.
struct TimeZone {
  const char* name;  // the zone's identifier, such as "Europe/Brussels"
  int16_t standard_offset;
  int16_t daylight_saving;  // minutes added while summer time is in force; 0 without a rule
  // When summer time starts and ends: the week-th weekday (0 Monday .. 6 Sunday; week 5 is the last) of the month
  // at the given minute of local standard time. Month 0: no rule.
  uint8_t start_month;
  uint8_t start_week;
  uint8_t start_weekday;
  uint16_t start_time;
  uint8_t end_month;
  uint8_t end_week;
  uint8_t end_weekday;
  uint16_t end_time;
  uint16_t first_year;  // rows of TimeZoneYears()
  uint16_t year_count;

  [[nodiscard]] int32_t OffsetAt(int64_t instant_minutes) const;
  // The offset in hours of a local clock time. A skipped clock time takes the larger candidate, a repeated one the
  // standard reading unless `hint_hours` is one of its offsets.
  [[nodiscard]] double OffsetForLocalTime(int32_t year, int32_t month, int32_t day, double hour,
                                          std::optional<double> hint_hours = std::nullopt) const;
  // Whether the offset, rounded to whole minutes, is ahead of standard time.
  [[nodiscard]] bool IsDaylightOffset(double offset_hours) const;
};

// One year of a zone whose clock changes do not follow the zone's rule.
struct TimeZoneYear {
  int16_t year;
  int16_t offset;  // in force at the start of the year
  uint16_t first_transition;
  uint8_t transition_count;  // at most 4
};

struct TimeZoneTransition {
  int32_t minute;  // after 00:00 UTC on 1 January of its year row's year
  int16_t offset;  // from then on
};

// Sorted by name in byte order.
[[nodiscard]] std::span<const TimeZone> TimeZones();
[[nodiscard]] std::span<const TimeZoneYear> TimeZoneYears();
[[nodiscard]] std::span<const TimeZoneTransition> TimeZoneTransitions();

// Byte-for-byte match; null when the table lacks the name.
[[nodiscard]] const TimeZone* FindTimeZone(std::string_view name);

}  // namespace model
