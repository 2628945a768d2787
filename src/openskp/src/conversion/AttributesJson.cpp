// Attribute dictionaries as compact JSON.
#include "conversion/detail/AttributesJson.h"

namespace openskp {

// Turns attribute dictionaries into one JSON object that holds an object per dictionary, keyed by
// its name. Each value goes through a conversion that calls itself for the items of a list, so
// nested lists become nested arrays. A kind without a case of its own becomes null, which keeps
// its key in the output.
nlohmann::json SkpAttributeToJson(const ParsedAttribute& value) {
  switch (value.kind) {
    case ParsedAttribute::kText:
      return value.text;
    case ParsedAttribute::kInteger:
      return value.int_value;
    case ParsedAttribute::kNumber:
    case ParsedAttribute::kNumber7:
      return value.number;
    case ParsedAttribute::kPoint:
      return nlohmann::json::array({value.point[0], value.point[1], value.point[2]});
    case ParsedAttribute::kList: {
      nlohmann::json items = nlohmann::json::array();
      for (const ParsedAttribute& item : value.items) items.push_back(SkpAttributeToJson(item));
      return items;
    }
    case ParsedAttribute::kBoolean:
      return value.int_value != 0;
    default:
      return nullptr;
  }
}

std::optional<std::string> SkpAttributesToJson(const AttributeDictionaries& dictionaries) {
  if (dictionaries.empty()) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, entries] : dictionaries) {
    nlohmann::json& dictionary = object[name] = nlohmann::json::object();
    for (const auto& [key, value] : entries) dictionary[key] = SkpAttributeToJson(value);
  }
  // With the replace handler, invalid UTF-8 in a name or text becomes U+FFFD; the default handler
  // would throw.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace openskp
