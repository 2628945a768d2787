// The cities of the site tables, most populous first, with the lookups the Sun panel makes on them. The table is
// generated at build time from a public gazetteer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct City {
  const char* name;        // UTF-8, with diacritics
  const char* ascii_name;  // a plain spelling to search by
  const char* country;
  float latitude;
  float longitude;
  uint16_t time_zone;  // row of TimeZones()
  uint32_t population;
};

[[nodiscard]] std::span<const City> Cities();

// "Brussels, Belgium".
[[nodiscard]] std::string CityLabel(const City& city);

struct NearbyCity {
  const City* city;  // never null
  double kilometres;
};

// The city at the smallest great-circle distance; the more populous of equally near ones.
[[nodiscard]] NearbyCity NearestCity(double latitude, double longitude);

// Up to `limit` cities for a typed query, ASCII letters compared without case: those whose name starts with the
// query, then those whose name or label contains it, each group most populous first. An empty query finds nothing.
[[nodiscard]] std::vector<const City*> SearchCities(std::string_view query, size_t limit);

}  // namespace model
