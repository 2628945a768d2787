// The JSON helpers the material readers and writers share.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/materialfile/Credit.h"

namespace materialfile::detail {

using Json = nlohmann::json;

// The value of a strictly parsed text (a leading byte order mark allowed), or nothing when the text is not JSON or
// nests deeper than any material description needs.
std::optional<Json> ParseJson(std::string_view text);

// The text of `value`: compact without an indent, pretty-printed with one. Bytes that are not UTF-8 are written as
// U+FFFD instead of stopping the program.
std::string DumpJson(const Json& value, std::optional<int> indent = std::nullopt);

// The member's string, or empty when it is missing or not a string (a value that is not an object has no members).
std::string ReadString(const Json& object, std::string_view key);
// The member's strings that are not empty, when it is an array.
std::vector<std::string> ReadStringList(const Json& object, std::string_view key);

Credit ReadCredit(const Json& object);
Json CreditToJson(const Credit& credit);

}  // namespace materialfile::detail
