// Nearest-city and typed-name lookups over the site tables' cities.
#include "model/Cities.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/AsciiCase.h"

namespace model {
namespace {

// Finds cities by a linear scan of the site table, with no index or cache. NearestCity ranks by
// haversine value and converts just the winner to kilometres; SearchCities collects prefix and
// substring matches in separate lists, so that prefixes come first. Both hand back pointers into
// the table, not copies.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kEarthDiameterKm = 12742.0;

}  // namespace

std::string CityLabel(const City& city) {
  return std::string(city.name) + ", " + city.country;
}

NearbyCity NearestCity(double latitude, double longitude) {
  const double phi = latitude * kRadiansPerDegree;
  const double lambda = longitude * kRadiansPerDegree;
  const auto cities = Cities();
  // Needs a non-empty table. A NaN coordinate makes every comparison below false, so the first
  // city is returned at about 20015 km.
  const City* best = &cities.front();
  double best_h = 4.0;  // above any haversine value
  for (const City& city : cities) {
    const double city_phi = city.latitude * kRadiansPerDegree;
    const double city_lambda = city.longitude * kRadiansPerDegree;
    const double sin_phi = std::sin((city_phi - phi) / 2);
    const double sin_lambda = std::sin((city_lambda - lambda) / 2);
    const double h = sin_phi * sin_phi + std::cos(city_phi) * std::cos(phi) * sin_lambda * sin_lambda;
    if (h < best_h) {
      best_h = h;
      best = &city;
    }
  }
  // Rounding can lift the value just above 1 for opposite points, where asin would give NaN.
  return {best, kEarthDiameterKm * std::asin(std::sqrt(std::clamp(best_h, 0.0, 1.0)))};
}

std::vector<const City*> SearchCities(std::string_view query, size_t limit) {
  std::vector<const City*> starts;
  std::vector<const City*> contains;
  if (query.empty() || limit == 0) return starts;
  const std::string q = AsciiLower(query);
  for (const City& city : Cities()) {
    // A full `contains` list must not end the scan, since a later prefix match still outranks it.
    if (starts.size() >= limit) break;
    const std::string ascii_name = AsciiLower(city.ascii_name);
    const std::string name = AsciiLower(city.name);
    if (ascii_name.starts_with(q) || name.starts_with(q)) {
      starts.push_back(&city);
    } else if (contains.size() < limit && (ascii_name.contains(q) || AsciiLower(CityLabel(city)).contains(q))) {
      contains.push_back(&city);
    }
  }
  starts.insert(starts.end(), contains.begin(), contains.end());
  // With limit 5, 3 prefix and 5 substring matches make 8, cut to 5.
  starts.resize(std::min(starts.size(), limit));
  return starts;
}

}  // namespace model
