// Reading the file extensions a plugin's importer or exporter claims.
#include "plugins/plugincontract/FormatExtensions.h"

#include <nlohmann/json.hpp>

namespace plugincontract {

// Turns a JSON array of strings into a list in the same order; an empty array gives an empty list.
// One element of another type rejects the whole list. Parsing runs with exceptions off, so bad
// text shows up as a discarded value.
std::expected<std::vector<std::string>, std::string> ParseFormatExtensions(std::string_view text) {
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::unexpected("Extensions must be JSON values");
  const std::string not_string = "Expected a string";
  if (!parsed.is_array()) return std::unexpected(not_string);
  std::vector<std::string> extensions;
  extensions.reserve(parsed.size());
  for (const nlohmann::json& element : parsed) {
    if (!element.is_string()) return std::unexpected(not_string);
    extensions.push_back(element.get<std::string>());
  }
  return extensions;
}

}  // namespace plugincontract
