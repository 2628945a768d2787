// The preferences file's top-level JSON object, shared by the text functions and the file functions.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "services/preferences/Preferences.h"

namespace preferences::detail {

// The text's top-level object; none when the text does not parse, holds another JSON value or nests deeper than the
// program ever writes (such a file would take the serialiser's recursion past the stack).
std::optional<nlohmann::json> ParseObject(std::string_view text);

// `object` with the record's value of one setting put in place of its own, as the file's text.
std::string MergeIntoObject(const UserPreferences& record, Setting setting, nlohmann::json object);

}  // namespace preferences::detail
