// Writes the site tables (time zones, cities, world outline) as a C++ source file at build time.
//
//   GenerateSiteTables <zoneinfo dir> <cities json> <land topojson> <city count> <output .cpp>
//
// Zones: the standard offset and summer-time rule come from each zoneinfo file's footer; every year 2000..2100 whose
// actual clock changes differ from what that rule gives gets its own row with its transitions. Cities: the most
// populous places whose zone the machine knows. Land: the topology's polygons, rounded to hundredths of a degree
// and triangulated.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geometry/Triangulate.h"
#include "world/detail/ZoneRule.h"

namespace {

using model::detail::DaysFromCivil;
using model::detail::SummerRule;

// Turns compiled zoneinfo files, a city list and a land topology into one C++ source file of
// constexpr tables. Generate runs the steps: the chosen cities decide which zones are read,
// ReadZone gives each zone's offset changes and footer rule, and comparing ActualYear with
// RuleYear decides which years need a row. The tables refer to each other by position, so rows
// must be written in the order in which they are counted. Errors travel as exceptions from Fail to
// main, and the output is opened only once all its text is ready, so an earlier failure leaves an
// existing file alone.
constexpr int64_t kFirstYear = 2000;
// Both ends are included, which makes 101 years for each zone.
constexpr int64_t kLastYear = 2100;
constexpr size_t kMaxTransitionsPerYear = 4;

[[noreturn]] void Fail(const std::string& message) {
  throw std::runtime_error(message);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// ---- zoneinfo ----

struct Change {
  int64_t second;  // UTC
  int32_t offset;  // seconds east, from then on
};

// The footer's rule in seconds, before TableRule converts it to minutes. The default of 7200 for
// both times is 02:00, which holds when a date carries no time of its own.
struct PosixRule {
  int32_t standard_offset = 0;  // seconds east
  // Empty for a zone without summer time.
  std::optional<int32_t> summer_offset;
  // Mm.w.d forms only; times in seconds of the local time in force before the change.
  int32_t start_month = 0, start_week = 0, start_weekday = 0, start_time = 7200;
  int32_t end_month = 0, end_week = 0, end_weekday = 0, end_time = 7200;
  // Set once both dates have been read; until then the month, week and weekday fields mean
  // nothing.
  bool has_dates = false;
};

// Reads a POSIX zone rule from left to right with a cursor that never moves back, so one object
// serves for one Parse. "CET-1CEST,M3.5.0,M10.5.0/3" gives a standard offset of 3600, a summer
// offset of 7200, a start in month 3, week 5, weekday 6 at 7200 and an end in month 10, week 5,
// weekday 6 at 10800.
class PosixParser {
 public:
  explicit PosixParser(std::string text) : text_(std::move(text)) {}

  PosixRule Parse() {
    PosixRule rule;
    SkipName();
    // POSIX counts offsets positive to the west, the tables positive to the east: "EST5" becomes
    // -18000.
    rule.standard_offset = -Time();
    if (AtEnd()) return rule;
    SkipName();
    // Summer time is one hour ahead unless the text gives its own offset, which the next line
    // detects by anything but a comma.
    rule.summer_offset = rule.standard_offset + 3600;
    if (!AtEnd() && Peek() != ',') rule.summer_offset = -Time();
    if (AtEnd()) return rule;
    Expect(',');
    DateAndTime(rule.start_month, rule.start_week, rule.start_weekday, rule.start_time);
    Expect(',');
    DateAndTime(rule.end_month, rule.end_week, rule.end_weekday, rule.end_time);
    if (!AtEnd()) Fail("unexpected text in zone rule " + text_);
    rule.has_dates = true;
    return rule;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // The null character at the end matches no expected character and is no digit, so text that
  // breaks off ends in a message and not in a read past the string.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void Expect(char c) {
    if (Peek() != c) Fail("malformed zone rule " + text_);
    ++at_;
  }
  void SkipName() {
    // A name in angle brackets may hold digits and signs, which the letter scan below would stop
    // at: in "<-03>3" the name is -03 and the offset that follows is 3.
    if (Peek() == '<') {
      while (!AtEnd() && Peek() != '>') ++at_;
      Expect('>');
      return;
    }
    const size_t start = at_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) ++at_;
    if (at_ - start < 3) Fail("malformed zone name in rule " + text_);
  }
  int32_t Number() {
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("malformed number in zone rule " + text_);
    int32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) value = value * 10 + (text_[at_++] - '0');
    return value;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  int32_t Time() {
    int32_t sign = 1;
    // The sign is kept apart and applied to the finished sum, so that "-3:30" means -(10800 +
    // 1800) = -12600 and the minutes count in the same direction as the hours.
    if (Peek() == '+' || Peek() == '-') sign = text_[at_++] == '-' ? -1 : 1;
    int32_t seconds = Number() * 3600;
    if (Peek() == ':') {
      ++at_;
      seconds += Number() * 60;
      if (Peek() == ':') {
        ++at_;
        seconds += Number();
      }
    }
    return sign * seconds;
  }
  void DateAndTime(int32_t& month, int32_t& week, int32_t& weekday, int32_t& time) {
    if (Peek() != 'M') Fail("only month-week-day dates are supported in zone rule " + text_);
    ++at_;
    month = Number();
    Expect('.');
    week = Number();
    Expect('.');
    weekday = (Number() + 6) % 7;  // from 0 Sunday to 0 Monday
    // Without a slash `time` is left untouched and keeps the default from PosixRule.
    if (Peek() == '/') {
      ++at_;
      time = Time();
    }
  }

  std::string text_;
  size_t at_ = 0;
};

// What ReadZone learns about a zone: `initial_offset` holds before the first change, and each
// change's offset holds until the next one.
struct ZoneData {
  int32_t initial_offset = 0;
  std::vector<Change> changes;  // sorted, each a real change of offset
  PosixRule rule;
};

int64_t ReadBigEndian(const std::string& bytes, size_t at, size_t size) {
  // Every number is read through this check, so a file cut short stops the run with a message.
  if (at + size > bytes.size()) Fail("truncated zoneinfo file");
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  // Four-byte values are signed and need their sign extended: the bytes FF FF B9 B0 must give
  // -18000, not 4294949296.
  if (size == 4) return static_cast<int32_t>(static_cast<uint32_t>(value));
  return static_cast<int64_t>(value);
}

// Expands the footer rule's changes for the years up to the end of the table range.
void AppendRuleChanges(ZoneData& zone) {
  const PosixRule& rule = zone.rule;
  // A zone without summer time, or whose rule names no dates, has nothing to expand.
  if (!rule.has_dates || !rule.summer_offset) return;
  // The changes listed in the file take precedence; the rule adds only those later than the last
  // of them.
  const int64_t last = zone.changes.empty() ? INT64_MIN : zone.changes.back().second;
  // The extra year at the front supplies the offset in force when the first table year begins, and
  // the one on either side covers changes that the shift to UTC moves across a year's end.
  for (int64_t year = kFirstYear - 1; year <= kLastYear + 1; ++year) {
    // Rule times are local, so the offset in force before the change is subtracted to reach UTC.
    // For the Central European rule the start is 7200 - 3600 = 3600 and the end 10800 - 7200 =
    // 3600, both 01:00 UTC.
    const int64_t start = model::detail::RuleDay(year, rule.start_month, rule.start_week, rule.start_weekday) * 86400 +
                          rule.start_time - rule.standard_offset;
    const int64_t end = model::detail::RuleDay(year, rule.end_month, rule.end_week, rule.end_weekday) * 86400 +
                        rule.end_time - *rule.summer_offset;
    std::vector<Change> year_changes{{start, *rule.summer_offset}, {end, rule.standard_offset}};
    // South of the equator summer time ends earlier in the calendar year than it starts; sorting
    // keeps `changes` in time order for both cases.
    std::sort(year_changes.begin(), year_changes.end(), [](auto& a, auto& b) { return a.second < b.second; });
    for (const Change& change : year_changes) {
      if (change.second > last) zone.changes.push_back(change);
    }
  }
}

// Steps over the first data block, whose times have 32 bits, and reads the second, whose times
// have 64, then the footer behind it. The changes of file and rule are finally merged into one
// list without repeats.
ZoneData ReadZone(const std::string& path) {
  const std::string bytes = ReadFile(path);
  // 44 is the length of the header; the version is a character, so it is compared with '2' and not
  // with the number.
  if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2') Fail("not a TZif v2 file: " + path);
  auto counts_at = [&](size_t header) {
    std::array<int64_t, 6> counts{};  // isutcnt isstdcnt leapcnt timecnt typecnt charcnt
    for (size_t i = 0; i < 6; ++i) counts[i] = ReadBigEndian(bytes, header + 20 + 4 * i, 4);
    return counts;
  };
  auto block_size = [](const std::array<int64_t, 6>& c, size_t time_size) {
    // In order: times, a type index for each time, six-byte type records, name characters, leap
    // second records and the two indicator lists. A leap second record is a time and four more
    // bytes, which is why `time_size` enters twice.
    return c[3] * time_size + c[3] + c[4] * 6 + c[5] + c[2] * (time_size + 4) + c[1] + c[0];
  };
  const auto v1 = counts_at(0);
  const size_t header = 44 + static_cast<size_t>(block_size(v1, 4));
  const auto c = counts_at(header);
  const size_t times_at = header + 44;
  const size_t types_at = times_at + c[3] * 8;
  const size_t infos_at = types_at + c[3];
  auto type_offset = [&](int64_t type) {
    // The index comes from the file, so it is checked against the number of types before it is
    // used as a position.
    if (type >= c[4]) Fail("bad zone type in " + path);
    return static_cast<int32_t>(ReadBigEndian(bytes, infos_at + 6 * type, 4));
  };
  ZoneData zone;
  // Type 0 describes the time before the first transition.
  zone.initial_offset = type_offset(0);
  int32_t current = zone.initial_offset;
  for (int64_t i = 0; i < c[3]; ++i) {
    const int64_t second = ReadBigEndian(bytes, times_at + 8 * i, 8);
    const int32_t offset = type_offset(static_cast<unsigned char>(bytes[types_at + i]));
    // A transition may change just the abbreviation or the summer flag; with the offset unchanged
    // it is of no use to the tables.
    if (offset != current) zone.changes.push_back({second, offset});
    current = offset;
  }
  const size_t footer_at = header + 44 + static_cast<size_t>(block_size(c, 8));
  if (footer_at >= bytes.size() || bytes[footer_at] != '\n') Fail("no footer in " + path);
  const size_t footer_end = bytes.find('\n', footer_at + 1);
  const std::string footer = bytes.substr(footer_at + 1, footer_end - footer_at - 1);
  if (footer.empty()) {
    // Without a footer rule the last offset read is taken to hold from then on.
    zone.rule.standard_offset = current;
  } else {
    zone.rule = PosixParser(footer).Parse();
  }
  AppendRuleChanges(zone);
  // Drop expanded changes that repeat the offset in force.
  std::vector<Change> kept;
  int32_t in_force = zone.initial_offset;
  // The first expanded change can restate the offset that the file's last transition had already
  // set, so the merged list is filtered again.
  for (const Change& change : zone.changes) {
    if (change.offset != in_force) kept.push_back(change);
    in_force = change.offset;
  }
  zone.changes = std::move(kept);
  return zone;
}

// One year's clock behaviour in minutes: the offset at its start in UTC and the changes after
// that. ActualYear and RuleYear must fill it by the same conventions, because the comparison of
// their rows decides whether a year is written.
struct YearRow {
  int64_t year;
  int32_t offset;
  std::vector<std::pair<int32_t, int32_t>> transitions;  // minute after the year's start, offset
  bool operator==(const YearRow&) const = default;
};

int32_t WholeMinutes(int64_t seconds) {
  // The tables count in minutes, so a remainder in seconds stops the run instead of being rounded
  // away.
  if (seconds % 60 != 0) Fail("offset or change not on a whole minute");
  return static_cast<int32_t>(seconds / 60);
}

YearRow ActualYear(const ZoneData& zone, int64_t year) {
  const int64_t start = DaysFromCivil(year, 1, 1) * 86400;
  const int64_t end = DaysFromCivil(year + 1, 1, 1) * 86400;
  // Kept in seconds until the loop is done, so an old offset with odd seconds does no harm unless
  // it is still in force when the year starts.
  int32_t offset = zone.initial_offset;
  YearRow row{year, 0, {}};
  for (const Change& change : zone.changes) {
    // A change at the very start of the year goes into the starting offset, so the transitions
    // have minutes greater than 0.
    if (change.second <= start) {
      offset = change.offset;
    } else if (change.second < end) {
      row.transitions.emplace_back(WholeMinutes(change.second - start), WholeMinutes(change.offset));
    }
  }
  row.offset = WholeMinutes(offset);
  return row;
}

// Predicts a year's row from the table's rule alone. It counts in minutes, 1440 to the day, where
// ActualYear counts in seconds.
YearRow RuleYear(const SummerRule& rule, int64_t year) {
  const int64_t start = DaysFromCivil(year, 1, 1) * 1440;
  const int64_t end = DaysFromCivil(year + 1, 1, 1) * 1440;
  YearRow row{year, model::detail::RuleOffsetAt(rule, year, start), {}};
  if (rule.daylight_saving == 0 || rule.start_month == 0) return row;
  const auto instants = model::detail::SummerInstantsIn(rule, year);
  std::vector<int64_t> moments{instants.start, instants.end};
  // The end may come before the start within a year, and `in_force` is right only when the moments
  // are taken in time order.
  std::sort(moments.begin(), moments.end());
  int32_t in_force = row.offset;
  for (const int64_t moment : moments) {
    // A change that falls outside the UTC year belongs to a neighbouring year's row.
    if (moment < start || moment >= end) continue;
    const int32_t offset = model::detail::RuleOffsetAt(rule, year, moment);
    if (offset != in_force) row.transitions.emplace_back(static_cast<int32_t>(moment - start), offset);
    in_force = offset;
  }
  return row;
}

// The footer rule in the table's terms; no rule when it cannot be written there (the years then carry it).
SummerRule TableRule(const PosixRule& posix) {
  // The plain form, a standard offset with no summer time, is also what is returned when the rule
  // cannot be written.
  SummerRule rule{WholeMinutes(posix.standard_offset), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (!posix.has_dates || !posix.summer_offset) return rule;
  const int32_t amount = WholeMinutes(*posix.summer_offset - posix.standard_offset);
  const int64_t start_time = posix.start_time;
  // The table's end time is counted in standard time, while the footer gives it in summer time. An
  // end at 10800 with one hour of summer time becomes 7200, written as 120 minutes.
  const int64_t end_time = posix.end_time - (*posix.summer_offset - posix.standard_offset);
  // Refuses, for example, a footer whose summer offset lies below the standard one, or an end at
  // midnight with one hour of summer time, which would give -3600. Years with such changes then
  // differ from the plain rule and get rows of their own.
  const bool writable = amount > 0 && start_time >= 0 && end_time >= 0 && start_time % 60 == 0 && end_time % 60 == 0 &&
                        start_time / 60 <= UINT16_MAX && end_time / 60 <= UINT16_MAX;
  if (!writable) return rule;
  return {rule.standard_offset, amount,
          posix.start_month,    posix.start_week,
          posix.start_weekday,  static_cast<int32_t>(start_time / 60),
          posix.end_month,      posix.end_week,
          posix.end_weekday,    static_cast<int32_t>(end_time / 60)};
}

// ---- output ----

std::string Quoted(const std::string& text) {
  // Produces a C++ string literal in plain ASCII, so the generated source does not depend on the
  // compiler's input encoding: the UTF-8 bytes C3 A9 become \303\251.
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);  // octal stops after three digits
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct City {
  std::string name, ascii_name, country, zone;
  double latitude, longitude, population;
};

std::vector<City> ReadCities(const std::string& path, const std::string& zoneinfo, size_t count) {
  const auto json = nlohmann::json::parse(ReadFile(path));
  std::vector<City> cities;
  for (const auto& entry : json) {
    const auto& zone_entry = entry.at("timezone");
    // An entry whose zone is not a string yields an empty name and is skipped on the next line.
    const std::string zone = zone_entry.is_string() ? zone_entry.get<std::string>() : std::string();
    // The name becomes part of a file path, so one containing ".." is left out.
    if (zone.empty() || zone.find("..") != std::string::npos) continue;
    // Opening the file tests whether the zone exists here. Dropping unknown zones before the
    // ranking lets the next most populous place move up.
    if (!std::ifstream(zoneinfo + "/" + zone)) continue;
    cities.push_back({entry.at("city").get<std::string>(), entry.at("city_ascii").get<std::string>(),
                      entry.at("country").get<std::string>(), zone, entry.at("lat").get<double>(),
                      entry.at("lng").get<double>(), entry.at("pop").get<double>()});
  }
  // The stable sort keeps places of equal population in input order, so the same input gives the
  // same tables.
  std::stable_sort(cities.begin(), cities.end(), [](auto& a, auto& b) { return a.population > b.population; });
  // Without this check resize would fill the list up with empty cities.
  if (cities.size() < count) Fail("fewer cities with a zone than asked for");
  cities.resize(count);
  return cities;
}

// A triangle mesh: three successive indices form one triangle, and each is a position in
// `vertices`.
struct Land {
  std::vector<std::pair<int16_t, int16_t>> vertices;
  std::vector<uint16_t> indices;
};

Land ReadLand(const std::string& path) {
  const auto json = nlohmann::json::parse(ReadFile(path));
  const auto& transform = json.at("transform");
  const double scale[2] = {transform.at("scale")[0], transform.at("scale")[1]};
  const double translate[2] = {transform.at("translate")[0], transform.at("translate")[1]};
  // Each arc decoded into hundredths of a degree.
  std::vector<std::vector<std::pair<int16_t, int16_t>>> arcs;
  for (const auto& arc : json.at("arcs")) {
    // An arc stores its first point and then steps from point to point, so the sum starts anew for
    // each arc. Steps of (5, 3) and (2, -1) stand for the points (5, 3) and (7, 2), which are
    // scaled afterwards.
    int64_t x = 0, y = 0;
    auto& points = arcs.emplace_back();
    for (const auto& delta : arc) {
      x += delta[0].get<int64_t>();
      y += delta[1].get<int64_t>();
      // The limits also guarantee the narrow type: 180 degrees becomes 18000, which fits in 16
      // bits.
      const double longitude = std::clamp(x * scale[0] + translate[0], -180.0, 180.0);
      const double latitude = std::clamp(y * scale[1] + translate[1], -90.0, 90.0);
      points.emplace_back(static_cast<int16_t>(std::lround(longitude * 100)),
                          static_cast<int16_t>(std::lround(latitude * 100)));
    }
  }
  auto ring_points = [&](const nlohmann::json& ring) {
    std::vector<std::pair<int16_t, int16_t>> points;
    for (const auto& reference : ring) {
      const int64_t index = reference.get<int64_t>();
      // A negative reference means the arc is run backwards, with ~index as its number: -1 is arc
      // 0 and -3 is arc 2. The arc is copied because neighbouring shapes may use it in the other
      // direction.
      auto arc = arcs.at(static_cast<size_t>(index >= 0 ? index : ~index));
      if (index < 0) std::reverse(arc.begin(), arc.end());
      for (const auto& point : arc) {
        // Joined arcs share their end point, and rounding can make neighbours coincide; a repeated
        // point would give the triangulation an edge of no length.
        if (points.empty() || points.back() != point) points.push_back(point);
      }
    }
    while (points.size() > 1 && points.front() == points.back()) points.pop_back();
    return points;
  };
  Land land;
  std::map<std::pair<int16_t, int16_t>, uint16_t> vertex_ids;
  auto add_polygon = [&](const nlohmann::json& polygon) {
    std::vector<geometry::Ring> rings;
    // Holds the points of all rings in one run, in the order in which they enter `rings`, because
    // the triangulation's indices count through the rings that way.
    std::vector<std::pair<int16_t, int16_t>> all;
    for (const auto& ring : polygon) {
      auto points = ring_points(ring);
      auto& out = rings.emplace_back();
      for (const auto& [x, y] : points) out.push_back({static_cast<double>(x), static_cast<double>(y)});
      all.insert(all.end(), points.begin(), points.end());
    }
    for (const uint32_t index : geometry::TriangulatePolygon(rings)) {
      const auto point = all.at(index);
      // Points already seen, in this polygon or an earlier one, reuse their number, so the vertex
      // list has no duplicates.
      auto [at, added] = vertex_ids.try_emplace(point, static_cast<uint16_t>(land.vertices.size()));
      if (added) {
        // Allows 65536 vertices, numbered 0 to 65535. The number cast above would wrap to 0 for
        // the next one, but this stops the run first.
        if (land.vertices.size() > UINT16_MAX) Fail("too many outline vertices");
        land.vertices.push_back(point);
      }
      land.indices.push_back(at->second);
    }
  };
  for (const auto& geometry : json.at("objects").at("land").at("geometries")) {
    const std::string type = geometry.at("type");
    if (type == "Polygon") {
      add_polygon(geometry.at("arcs"));
    } else if (type == "MultiPolygon") {
      for (const auto& polygon : geometry.at("arcs")) add_polygon(polygon);
    }
  }
  return land;
}

// Supplies the declaration and the braces around each row; `write` adds the fields and must send
// them to the same stream.
template <typename Rows, typename Write>
void WriteArray(std::ostream& out, const char* type, const char* name, const Rows& rows, Write write) {
  out << "constexpr " << type << " " << name << "[] = {\n";
  for (const auto& row : rows) {
    out << "    {";
    write(row);
    out << "},\n";
  }
  out << "};\n";
}

void Generate(const std::string& zoneinfo, const std::string& cities_path, const std::string& land_path,
              size_t city_count, const std::string& output) {
  const std::vector<City> cities = ReadCities(cities_path, zoneinfo, city_count);
  // The set drops repeated zones and sorts the rest, which the binary search for each city's zone
  // relies on further down.
  std::set<std::string> zone_names;
  for (const City& city : cities) zone_names.insert(city.zone);
  const std::vector<std::string> zones(zone_names.begin(), zone_names.end());  // byte order

  std::ostringstream zone_rows, year_rows, transition_rows;
  size_t year_count = 0, transition_count = 0;
  for (const std::string& name : zones) {
    const ZoneData data = ReadZone(zoneinfo + "/" + name);
    const SummerRule rule = TableRule(data.rule);
    // A zone refers to its year rows by first position and count: if 10 rows exist and it adds 3,
    // its row ends in 10, 3.
    const size_t first_year = year_count;
    for (int64_t year = kFirstYear; year <= kLastYear; ++year) {
      const YearRow actual = ActualYear(data, year);
      // A year that the rule already describes gets no row.
      if (actual == RuleYear(rule, year)) continue;
      if (actual.transitions.size() > kMaxTransitionsPerYear) Fail("too many clock changes in a year of " + name);
      // The transition count is written before it is advanced, so it is the position of this
      // year's first transition.
      year_rows << "    {" << year << ", " << actual.offset << ", " << transition_count << ", "
                << actual.transitions.size() << "},\n";
      for (const auto& [minute, offset] : actual.transitions) {
        transition_rows << "    {" << minute << ", " << offset << "},\n";
      }
      transition_count += actual.transitions.size();
      ++year_count;
    }
    // Keeps the positions and counts written into the rows within 16 bits.
    if (year_count > UINT16_MAX || transition_count > UINT16_MAX) Fail("zone tables too large");
    zone_rows << "    {" << Quoted(name) << ", " << rule.standard_offset << ", " << rule.daylight_saving << ", "
              << rule.start_month << ", " << rule.start_week << ", " << rule.start_weekday << ", " << rule.start_time
              << ", " << rule.end_month << ", " << rule.end_week << ", " << rule.end_weekday << ", " << rule.end_time
              << ", " << first_year << ", " << year_count - first_year << "},\n";
  }

  const Land land = ReadLand(land_path);

  std::ostringstream out;
  out << "// Generated at build time by GenerateSiteTables; not to be edited.\n"
         "#include <span>\n\n#include \"model/Cities.h\"\n#include \"model/TimeZones.h\"\n"
         "#include \"model/WorldOutline.h\"\n\nnamespace model {\nnamespace {\n\n";
  out << "constexpr TimeZone kTimeZones[] = {\n" << zone_rows.str() << "};\n";
  out << "constexpr TimeZoneYear kTimeZoneYears[] = {\n" << year_rows.str() << "};\n";
  out << "constexpr TimeZoneTransition kTimeZoneTransitions[] = {\n" << transition_rows.str() << "};\n";
  WriteArray(out, "City", "kCities", cities, [&](const City& city) {
    // The search finds an exact match, since `zones` was built from these same cities; the
    // position equals the zone's row number because the rows were written in this order.
    const auto zone = std::lower_bound(zones.begin(), zones.end(), city.zone) - zones.begin();
    char numbers[128];
    // The second f of each pair is plain text, the suffix of a float literal: 48.8566 is written
    // as 48.856600f.
    std::snprintf(numbers, sizeof numbers, "%.6ff, %.6ff, %td, %lld", city.latitude, city.longitude, zone,
                  static_cast<long long>(std::llround(city.population)));
    out << Quoted(city.name) << ", " << Quoted(city.ascii_name) << ", " << Quoted(city.country) << ", " << numbers;
  });
  WriteArray(out, "OutlineVertex", "kWorldOutlineVertices", land.vertices,
             [&](const auto& vertex) { out << vertex.first << ", " << vertex.second; });
  out << "constexpr uint16_t kWorldOutlineIndices[] = {\n";
  // Breaks the line after every sixteenth index.
  for (size_t i = 0; i < land.indices.size(); ++i) out << land.indices[i] << (i % 16 == 15 ? ",\n" : ", ");
  out << "\n};\n\n}  // namespace\n\n"
         "std::span<const TimeZone> TimeZones() { return kTimeZones; }\n"
         "std::span<const TimeZoneYear> TimeZoneYears() { return kTimeZoneYears; }\n"
         "std::span<const TimeZoneTransition> TimeZoneTransitions() { return kTimeZoneTransitions; }\n"
         "std::span<const City> Cities() { return kCities; }\n"
         "std::span<const OutlineVertex> WorldOutlineVertices() { return kWorldOutlineVertices; }\n"
         "std::span<const uint16_t> WorldOutlineIndices() { return kWorldOutlineIndices; }\n\n"
         "}  // namespace model\n";
  std::ofstream file(output, std::ios::binary);
  file << out.str();
  if (!file) Fail("cannot write " + output);
  std::printf(
      "site tables: %zu zones, %zu year rows, %zu transitions, %zu cities, %zu outline vertices, %zu "
      "triangles\n",
      zones.size(), year_count, transition_count, cities.size(), land.vertices.size(), land.indices.size() / 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <zoneinfo dir> <cities json> <land topojson> <city count> <output>\n", argv[0]);
    return 2;
  }
  try {
    // The count is converted inside the try block, so text that is not a number is reported like
    // any other failure, with status 1; a wrong number of arguments gives 2.
    Generate(argv[1], argv[2], argv[3], std::stoul(argv[4]), argv[5]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "GenerateSiteTables: %s\n", error.what());
    return 1;
  }
  return 0;
}
