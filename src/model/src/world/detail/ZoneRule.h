// Calendar arithmetic and the evaluation of a yearly summer-time rule, shared by the zone lookups and the generator
// that decides which years the rule cannot describe.
#pragma once

#include <cstdint>

namespace model::detail {

// Days from 1970-01-01 to a proleptic Gregorian date (negative before it), by 400-year eras starting on 1 March.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

struct CivilDate {
  int64_t year;
  int32_t month;
  int32_t day;
};

constexpr int64_t FloorDivide(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

constexpr CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = FloorDivide(days, 146097);
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<int32_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month = static_cast<int32_t>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 Monday .. 6 Sunday.
constexpr int32_t Weekday(int64_t days) {
  return static_cast<int32_t>(((days + 3) % 7 + 7) % 7);
}

constexpr bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int32_t MonthLength(int64_t year, int32_t month) {
  constexpr int32_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

// The week-th (5: last) weekday of a month, as a day number.
constexpr int64_t RuleDay(int64_t year, int32_t month, int32_t week, int32_t weekday) {
  const int64_t first = DaysFromCivil(year, month, 1);
  const int32_t offset_to_weekday = (weekday - Weekday(first) + 7) % 7;
  int32_t day = 1 + offset_to_weekday + 7 * ((week < 5 ? week : 5) - 1);
  if (day > MonthLength(year, month)) day -= 7;
  return first + day - 1;
}

struct SummerRule {
  int32_t standard_offset;
  int32_t daylight_saving;
  int32_t start_month, start_week, start_weekday, start_time;
  int32_t end_month, end_week, end_weekday, end_time;
};

// The UTC minutes at which summer time starts and ends in a year; both times are in local standard time.
struct SummerInstants {
  int64_t start;
  int64_t end;
};

constexpr SummerInstants SummerInstantsIn(const SummerRule& rule, int64_t year) {
  return {RuleDay(year, rule.start_month, rule.start_week, rule.start_weekday) * 1440 + rule.start_time -
              rule.standard_offset,
          RuleDay(year, rule.end_month, rule.end_week, rule.end_weekday) * 1440 + rule.end_time - rule.standard_offset};
}

// The offset the rule gives at an instant of the UTC year `year`.
constexpr int32_t RuleOffsetAt(const SummerRule& rule, int64_t year, int64_t minute) {
  if (rule.daylight_saving == 0 || rule.start_month == 0) return rule.standard_offset;
  const SummerInstants instants = SummerInstantsIn(rule, year);
  const bool summer = instants.start < instants.end ? instants.start <= minute && minute < instants.end
                                                    : minute >= instants.start || minute < instants.end;
  return rule.standard_offset + (summer ? rule.daylight_saving : 0);
}

}  // namespace model::detail
