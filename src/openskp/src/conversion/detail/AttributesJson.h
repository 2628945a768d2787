// Attribute dictionaries kept as plugin data: one compact JSON object per owner, dictionaries and keys as members.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "records/detail/Attributes.h"

namespace openskp {

inline constexpr char kSkpPluginId[] = "@skp";

// Null for no value or an unknown kind; points and lists as arrays.
nlohmann::json SkpAttributeToJson(const ParsedAttribute& value);

// None without any dictionary. Members in byte order, no blanks, invalid UTF-8 replaced by U+FFFD.
std::optional<std::string> SkpAttributesToJson(const AttributeDictionaries& dictionaries);

}  // namespace openskp
