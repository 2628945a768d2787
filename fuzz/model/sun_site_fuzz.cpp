// Sun settings from a file or a click are untrusted: moving any settings to any point or instant, refreshing their
// offset and working out their sun times must never abort, and a point or an instant yields settings in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "model/SunSite.h"
#include "model/TimeZones.h"

namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  template <typename T>
  T Next() {
    T value{};
    const size_t size = std::min(sizeof(T), bytes_.size());
    std::memcpy(&value, bytes_.data(), size);
    bytes_ = bytes_.subspan(size);
    return value;
  }
  std::string Text(size_t most) {
    const size_t size = std::min<size_t>(Next<uint8_t>() % (most + 1), bytes_.size());
    std::string text(reinterpret_cast<const char*>(bytes_.data()), size);
    bytes_ = bytes_.subspan(size);
    return text;
  }

 private:
  std::span<const uint8_t> bytes_;
};

const char* PickZone(Reader& reader) {
  const auto zones = model::TimeZones();
  return zones[reader.Next<uint16_t>() % zones.size()].name;
}

void CheckSite(const model::SunSettings& sun) {
  if (!(std::abs(sun.latitude) <= 90.0 && std::abs(sun.longitude) <= 180.0)) std::abort();
}

void CheckDateAndTime(const model::SunSettings& sun) {
  if (sun.year < 1 || sun.year > 9999 || sun.day < 1 || sun.day > model::DaysInMonth(sun.year, sun.month)) std::abort();
  if (!(sun.hour >= 0.0 && sun.hour < 24.0)) std::abort();
}

// A known zone always gives an offset that clocks can have.
void CheckZoneOffset(const model::SunSettings& sun) {
  if (model::FindTimeZone(sun.time_zone) != nullptr && !(sun.utc_offset >= -12.0 && sun.utc_offset <= 14.0))
    std::abort();
}

// Moving the site or the time leaves the sun's angles alone.
void CheckAnglesKept(const model::SunSettings& before, const model::SunSettings& after) {
  if (std::memcmp(&before.azimuth, &after.azimuth, sizeof(double)) != 0 || before.real_sun != after.real_sun)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader reader({data, size});
  model::SunSettings sun;
  sun.azimuth = reader.Next<double>();
  sun.latitude = reader.Next<double>();
  sun.longitude = reader.Next<double>();
  sun.utc_offset = reader.Next<double>();
  sun.year = reader.Next<int32_t>();
  sun.month = reader.Next<int32_t>();
  sun.day = reader.Next<int32_t>();
  sun.hour = reader.Next<double>();
  const uint8_t zone_choice = reader.Next<uint8_t>();
  sun.time_zone = zone_choice % 2 == 0 ? PickZone(reader) : reader.Text(40);
  const double latitude = reader.Next<double>();
  const double longitude = reader.Next<double>();
  const int64_t instant = reader.Next<int64_t>();

  const model::SunSettings at_instant = model::SunSettingsAtInstant(sun, instant);
  CheckDateAndTime(at_instant);
  CheckZoneOffset(at_instant);
  CheckAnglesKept(sun, at_instant);

  const model::SunSettings at_point = model::SunSettingsAtPoint(sun, latitude, longitude);
  CheckSite(at_point);
  CheckAnglesKept(sun, at_point);
  if (model::FindTimeZone(at_point.time_zone) == nullptr) std::abort();

  // Moved to an instant, the site and time are valid ones to refresh the offset and work out the sun times at.
  model::SunSettings moved = model::SunSettingsAtInstant(at_point, instant);
  moved.RefreshUtcOffset();
  CheckSite(moved);
  CheckDateAndTime(moved);
  CheckZoneOffset(moved);
  (void)model::LocalSunTimes(moved);

  // Whatever stored settings hold, refreshing their offset does not abort.
  sun.RefreshUtcOffset();
  return 0;
}
