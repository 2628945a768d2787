// Tests of the time-zone table and the offsets it gives, against known clock changes and the system's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "model/TimeZones.h"
#include "world/detail/ZoneRule.h"

namespace model {
namespace {

using detail::DaysFromCivil;

// Counts minutes from 1970-01-01 00:00 UTC, negative before it: 23:59 on 31 December 1969 gives
// -1440 + 1380 + 59 = -1.
int64_t UtcMinute(int64_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  return DaysFromCivil(year, month, day) * 1440 + hour * 60 + minute;
}

// Throws on an unknown name, so a misspelt zone ends the test with a message and no null pointer
// is dereferenced. The reference is to the table's own entry, not a copy.
const TimeZone& Zone(const char* name) {
  const TimeZone* zone = FindTimeZone(name);
  if (zone == nullptr) throw std::runtime_error(std::string("no zone ") + name);
  return *zone;
}

TEST(TimeZones, TellingRows) {
  // Offsets are in minutes, and times are minutes after midnight in standard time at both ends of
  // the summer period. New York's end_time of 60 is therefore 01:00 standard time, which its
  // clocks show as 02:00 until they go back. Week 5 means the last such weekday of the month.
  struct Row {
    const char* name;
    int standard, saving, start_month, start_week, start_weekday, start_time, end_month, end_week, end_weekday,
        end_time;
    // First and last year that have rows of their own; empty when the zone has none and follows
    // its rule throughout.
    std::optional<std::pair<int, int>> years;
  };
  const Row rows[] = {
      {"Europe/Brussels", 60, 60, 3, 5, 6, 120, 10, 5, 6, 120, std::nullopt},
      {"Europe/London", 0, 60, 3, 5, 6, 60, 10, 5, 6, 60, std::nullopt},
      {"America/New_York", -300, 60, 3, 2, 6, 120, 11, 1, 6, 60, std::pair{2000, 2006}},
      {"Australia/Sydney", 600, 60, 10, 1, 6, 120, 4, 1, 6, 120, std::pair{2000, 2007}},
      {"Africa/Cairo", 120, 60, 4, 5, 4, 0, 10, 5, 3, 1380, std::pair{2000, 2022}},
      {"Asia/Kathmandu", 345, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TimeZone& zone = Zone(row.name);
    EXPECT_EQ(zone.standard_offset, row.standard);
    EXPECT_EQ(zone.daylight_saving, row.saving);
    EXPECT_EQ(zone.start_month, row.start_month);
    EXPECT_EQ(zone.start_week, row.start_week);
    EXPECT_EQ(zone.start_weekday, row.start_weekday);
    EXPECT_EQ(zone.start_time, row.start_time);
    EXPECT_EQ(zone.end_month, row.end_month);
    EXPECT_EQ(zone.end_week, row.end_week);
    EXPECT_EQ(zone.end_weekday, row.end_weekday);
    EXPECT_EQ(zone.end_time, row.end_time);
    // A zone owns a slice of one shared year table, given by a start index and a count.
    const auto years = TimeZoneYears().subspan(zone.first_year, zone.year_count);
    if (row.years) {
      // Both ends count, so 2000 to 2006 makes 7 rows. The assertion also keeps front() and back()
      // off an empty span.
      ASSERT_EQ(years.size(), static_cast<size_t>(row.years->second - row.years->first + 1));
      EXPECT_EQ(years.front().year, row.years->first);
      EXPECT_EQ(years.back().year, row.years->second);
    } else {
      EXPECT_TRUE(years.empty());
    }
  }

  const TimeZoneYear& new_york_2000 = TimeZoneYears()[Zone("America/New_York").first_year];
  EXPECT_EQ(new_york_2000.offset, -300);
  // Has to hold before the two transitions are read by index below.
  ASSERT_EQ(new_york_2000.transition_count, 2);
  const TimeZoneTransition& spring = TimeZoneTransitions()[new_york_2000.first_transition];
  const TimeZoneTransition& autumn = TimeZoneTransitions()[new_york_2000.first_transition + 1];
  // Minutes run from the start of the UTC year. The change on 2 April 2000 at 07:00 UTC comes
  // after 92 full days, so 92 * 1440 + 420 = 132900. The autumn one, on 29 October at 06:00 UTC,
  // is 302 * 1440 + 360 = 435240.
  EXPECT_EQ(spring.minute, 132900);
  EXPECT_EQ(spring.offset, -240);
  EXPECT_EQ(autumn.minute, 435240);
  EXPECT_EQ(autumn.offset, -300);
}

TEST(TimeZones, TablesHangTogether) {
  const auto zones = TimeZones();
  ASSERT_FALSE(zones.empty());
  for (size_t i = 0; i < zones.size(); ++i) {
    const TimeZone& zone = zones[i];
    SCOPED_TRACE(zone.name);
    if (i > 0) {
      // Compares the characters, not the pointers. Strict order also rules out two zones with the
      // same name.
      EXPECT_LT(std::string_view(zones[i - 1].name), std::string_view(zone.name));
    }
    // A start_month of 0 marks a zone without a summer rule, and TableChanges relies on that mark.
    EXPECT_EQ(zone.daylight_saving == 0, zone.start_month == 0);
    // Has to stop the test on failure, because subspan with a range past the end is undefined. The
    // transition range below is asserted for the same reason.
    ASSERT_LE(zone.first_year + zone.year_count, TimeZoneYears().size());
    // Starting at 1999 makes 2000 the earliest year allowed. The strict comparison in the loop
    // rejects repeated or unsorted years.
    int previous_year = 1999;
    for (const TimeZoneYear& year : TimeZoneYears().subspan(zone.first_year, zone.year_count)) {
      EXPECT_GT(year.year, previous_year);
      EXPECT_LE(year.year, 2100);
      previous_year = year.year;
      ASSERT_LE(year.transition_count, 4);
      ASSERT_LE(year.first_transition + year.transition_count, TimeZoneTransitions().size());
      // Length of this very year: 525600 minutes, or 527040 in a leap year. A transition has to
      // fall inside the year whose row holds it.
      const int64_t year_minutes = (DaysFromCivil(year.year + 1, 1, 1) - DaysFromCivil(year.year, 1, 1)) * 1440;
      // Starts at -1 so that a transition at minute 0 is allowed.
      int32_t previous_minute = -1;
      for (const TimeZoneTransition& transition :
           TimeZoneTransitions().subspan(year.first_transition, year.transition_count)) {
        EXPECT_GT(transition.minute, previous_minute);
        EXPECT_LT(transition.minute, year_minutes);
        previous_minute = transition.minute;
      }
    }
  }
}

TEST(TimeZones, FindIsExact) {
  EXPECT_EQ(FindTimeZone("Europe/Brussels"), &Zone("Europe/Brussels"));
  // Wrong case, an empty name and a trailing space all have to miss: the lookup does not normalise
  // its input.
  for (const char* missing : {"europe/brussels", "", "Europe/Brussels ", "Mars/Olympus"}) {
    EXPECT_EQ(FindTimeZone(missing), nullptr) << missing;
  }
}

TEST(TimeZones, OffsetAtAroundClockChanges) {
  struct Case {
    const char* zone;
    int64_t minute;
    int32_t offset;
  };
  // The minute of a change already has the new offset. Brussels changes at 02:00 standard time,
  // 120 - 60 = minute 60 of the UTC day, so 00:59 UTC gives 60 and 01:00 UTC gives 120.
  const Case cases[] = {
      {"Europe/Brussels", UtcMinute(2026, 3, 29, 0, 59), 60},
      {"Europe/Brussels", UtcMinute(2026, 3, 29, 1, 0), 120},
      {"Europe/Brussels", UtcMinute(2026, 10, 25, 0, 59), 120},
      {"Europe/Brussels", UtcMinute(2026, 10, 25, 1, 0), 60},
      // The southern rule starts after it ends within a year.
      {"Australia/Sydney", UtcMinute(2026, 1, 15, 0, 0), 660},
      {"Australia/Sydney", UtcMinute(2026, 7, 15, 0, 0), 600},
      // 2005 follows its year row (April to October), 2026 the rule (March to November).
      {"America/New_York", UtcMinute(2005, 3, 20, 12, 0), -300},
      {"America/New_York", UtcMinute(2005, 4, 10, 12, 0), -240},
      {"America/New_York", UtcMinute(2005, 10, 31, 12, 0), -300},
      {"America/New_York", UtcMinute(2026, 3, 20, 12, 0), -240},
      {"America/New_York", UtcMinute(2026, 11, 1, 5, 59), -240},
      {"America/New_York", UtcMinute(2026, 11, 1, 6, 0), -300},
      {"Asia/Kathmandu", UtcMinute(2026, 6, 1, 0, 0), 345},
      // Far-off instants keep the rule without overflowing.
      {"Europe/Brussels", INT64_MAX, 60},
      {"Europe/Brussels", INT64_MIN, 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Zone(c.zone).OffsetAt(c.minute), c.offset) << c.zone << " at minute " << c.minute;
  }
}

TEST(TimeZones, FifthWeekFallsOnTheLastOccurrence) {
  // February 2026 has four Sundays; the fifth is the fourth, 22 February. February 2032 has a fifth, the 29th.
  EXPECT_EQ(detail::RuleDay(2026, 2, 5, 6), DaysFromCivil(2026, 2, 22));
  EXPECT_EQ(detail::RuleDay(2032, 2, 5, 6), DaysFromCivil(2032, 2, 29));
  // 1 March 2026 is itself a Sunday, so the first occurrence may be the first day of the month.
  EXPECT_EQ(detail::RuleDay(2026, 3, 1, 6), DaysFromCivil(2026, 3, 1));
}

TEST(TimeZones, CivilDaysRoundTrip) {
  // Covers days on both sides of the epoch, day 0 itself and a leap day: 11016 is 10957 days up to
  // 1 January 2000 plus 59, which is 29 February 2000.
  for (const int64_t day : {-719468LL, -1LL, 0LL, 11016LL, 20635LL, 2932896LL}) {
    const detail::CivilDate date = detail::CivilFromDays(day);
    EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), day);
  }
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  // With Thursday at 3, Monday is 0 and Sunday is 6, the numbering that the rule rows use.
  EXPECT_EQ(detail::Weekday(0), 3);  // a Thursday
}

TEST(TimeZones, OffsetForLocalTime) {
  const TimeZone& brussels = Zone("Europe/Brussels");
  struct Case {
    int32_t month, day;
    double hour;
    // The offset to prefer, in hours, when the clock shows the same time twice; it counts only if
    // it is one of the offsets possible at that time.
    std::optional<double> hint;
    double offset;
  };
  // On 29 March, 02:30 fits neither offset: read with 1.0 it is 01:30 UTC, when 2.0 applies, and
  // read with 2.0 it is 00:30 UTC, when 1.0 applies. On 25 October both readings hold, 00:30 UTC
  // with 2.0 and 01:30 UTC with 1.0, so the hint can decide. In July a single offset fits and a
  // hint of 1.0 changes nothing.
  const Case cases[] = {
      {1, 15, 12.0, std::nullopt, 1.0}, {7, 15, 12.0, std::nullopt, 2.0},
      {3, 29, 2.5, std::nullopt, 2.0},   // skipped: the larger candidate
      {10, 25, 2.5, std::nullopt, 1.0},  // repeated: standard time
      {10, 25, 2.5, 2.0, 2.0},           // repeated, the hint kept
      {10, 25, 2.5, 5.0, 1.0},           // a hint the clock cannot have there
      {7, 15, 12.0, 1.0, 2.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brussels.OffsetForLocalTime(2026, c.month, c.day, c.hour, c.hint), c.offset)
        << c.month << "-" << c.day << " " << c.hour;
  }
}

TEST(TimeZones, IsDaylightOffset) {
  const TimeZone& brussels = Zone("Europe/Brussels");
  EXPECT_TRUE(brussels.IsDaylightOffset(2.0));
  EXPECT_FALSE(brussels.IsDaylightOffset(1.0));
  EXPECT_FALSE(brussels.IsDaylightOffset(1.0 + 0.4 / 60));  // rounds to standard time
  // The offset is rounded to whole minutes before it is compared: 60.4 minutes becomes 60, the
  // standard offset, while 60.6 becomes 61 and counts as daylight time.
  EXPECT_TRUE(brussels.IsDaylightOffset(1.0 + 0.6 / 60));
  EXPECT_FALSE(brussels.IsDaylightOffset(std::numeric_limits<double>::quiet_NaN()));
}

// Sets TZ for the test's life and puts the earlier value back.
class ScopedTimeZone {
 public:
  ScopedTimeZone() {
    // Copies the text, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    if (const char* value = std::getenv("TZ")) saved_ = value;
  }
  // Runs on every way out of the scope, including a failed ASSERT or an exception, so later tests
  // in the process see the earlier zone.
  ~ScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would put the saved value back a second time, at another moment.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  // Changes the zone of the whole process and saves nothing itself, so a ScopedTimeZone has to be
  // alive around the calls.
  static void Use(const char* name) {
    setenv("TZ", (std::string(":") + name).c_str(), 1);
    // localtime_r need not read TZ again by itself, so the C library has to be told of the new
    // value.
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which is different from TZ being set to an empty string.
  std::optional<std::string> saved_;
};

// Answers for the zone last passed to ScopedTimeZone::Use. tm_gmtoff is in seconds east of UTC, so
// the division gives minutes, with the same sign as the table's offsets.
int32_t SystemOffset(int64_t minute) {
  const time_t instant = static_cast<time_t>(minute * 60);
  tm local{};
  localtime_r(&instant, &local);
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}

// The minutes at which the system's offset changes, found day by day and narrowed to the minute.
std::set<int64_t> SystemChanges(int64_t from, int64_t to) {
  std::set<int64_t> changes;
  for (int64_t day = from; day < to; day += 1440) {
    // Only a day whose two ends have different offsets is searched further.
    if (SystemOffset(day) == SystemOffset(day + 1440)) continue;
    int64_t low = day, high = day + 1440;  // offsets at low and high differ
    // Halves the day while keeping the offsets at low and high different. From 1440 minutes it
    // takes at most 11 rounds to make them neighbours.
    while (high - low > 1) {
      const int64_t middle = (low + high) / 2;
      (SystemOffset(middle) == SystemOffset(low) ? low : high) = middle;
    }
    // low and high are now one minute apart, so high is the first minute with the new offset, the
    // same convention as in the table.
    changes.insert(high);
  }
  return changes;
}

// The minutes at which the table says the offset changes.
std::set<int64_t> TableChanges(const TimeZone& zone, int64_t first_year, int64_t last_year) {
  std::set<int64_t> changes;
  for (int64_t year = first_year; year <= last_year; ++year) {
    const int64_t start = DaysFromCivil(year, 1, 1) * 1440;
    const auto years = TimeZoneYears().subspan(zone.first_year, zone.year_count);
    const auto row = std::ranges::find(years, year, &TimeZoneYear::year);
    // A year row replaces the rule for that year, even if it holds no transitions; the rule is
    // used just for years without a row.
    if (row != years.end()) {
      for (const TimeZoneTransition& transition :
           TimeZoneTransitions().subspan(row->first_transition, row->transition_count)) {
        // The row counts from the start of its year, so adding start gives minutes since 1970, the
        // unit SystemChanges returns.
        changes.insert(start + transition.minute);
      }
    } else if (zone.start_month != 0) {
      // The values are matched to the fields by position, so their order here has to follow the
      // declaration of SummerRule.
      const detail::SummerRule rule{zone.standard_offset, zone.daylight_saving, zone.start_month, zone.start_week,
                                    zone.start_weekday,   zone.start_time,      zone.end_month,   zone.end_week,
                                    zone.end_weekday,     zone.end_time};
      const auto instants = detail::SummerInstantsIn(rule, year);
      changes.insert({instants.start, instants.end});
    }
  }
  return changes;
}

TEST(TimeZones, OffsetAtAgreesWithTheSystemRules) {
  // Has to come before the first call of Use, or the value saved would be that of a tested zone.
  ScopedTimeZone restore;
  const int64_t from = UtcMinute(2000, 1, 1, 0, 0);
  // The end is exclusive, so the system is searched over 2000 to 2037, the same years that are
  // asked of TableChanges below.
  const int64_t to = UtcMinute(2038, 1, 1, 0, 0);
  const int64_t hourly_from = UtcMinute(2026, 1, 1, 0, 0);
  const int64_t hourly_to = UtcMinute(2027, 1, 1, 0, 0);
  int failures = 0;
  auto check = [&](const TimeZone& zone, int64_t minute) {
    const int32_t expected = SystemOffset(minute);
    // The counter goes up on a mismatch alone, because && stops early when the offsets agree. The
    // first 20 mismatches are printed and the rest are just counted.
    if (zone.OffsetAt(minute) != expected && ++failures <= 20) {
      ADD_FAILURE() << zone.name << " at minute " << minute << ": " << zone.OffsetAt(minute) << ", system " << expected;
    }
  };
  for (const TimeZone& zone : TimeZones()) {
    ScopedTimeZone::Use(zone.name);
    std::set<int64_t> changes = SystemChanges(from, to);
    // Joins both sets, so a change known to one side alone is checked too. Changes found by both
    // appear once.
    changes.merge(TableChanges(zone, 2000, 2037));
    for (const int64_t change : changes) {
      // The minutes before, at and after a change together pin it to the exact minute.
      for (const int64_t minute : {change - 1, change, change + 1}) check(zone, minute);
    }
    // Also samples 2026 hour by hour, 365 * 24 = 8760 checks for each zone, to cover the time
    // between changes.
    for (int64_t minute = hourly_from; minute < hourly_to; minute += 60) check(zone, minute);
  }
  // Carries the full count, including mismatches beyond the 20 that were printed.
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace model
