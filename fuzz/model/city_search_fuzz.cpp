// A typed city search is untrusted text: any bytes and any limit give at most that many distinct cities of the
// table, every one matching the query, and never abort.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/text/AsciiCase.h"
#include "model/Cities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t limit = data[0] % 32;
  const std::string_view query(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto found = model::SearchCities(query, limit);
  if (found.size() > limit || (query.empty() && !found.empty())) std::abort();
  const auto cities = model::Cities();
  const std::string q = AsciiLower(query);
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i] < cities.data() || found[i] >= cities.data() + cities.size()) std::abort();
    if (std::find(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(i), found[i]) != found.begin() + i)
      std::abort();
    const bool matches = AsciiLower(found[i]->ascii_name).contains(q) || AsciiLower(found[i]->name).starts_with(q) ||
                         AsciiLower(model::CityLabel(*found[i])).contains(q);
    if (!matches) std::abort();
  }
  return 0;
}
