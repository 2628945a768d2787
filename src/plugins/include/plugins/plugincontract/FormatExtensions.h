// The extensions a plugin's importer or exporter claims, as the prelude hands them to the host.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace plugincontract {

// A JSON array of strings in order, or the message of the TypeError the plugin sees: "Extensions must be JSON values"
// for text that is not JSON, "Expected a string" for anything else. Never throws for bad input.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> ParseFormatExtensions(std::string_view text);

}  // namespace plugincontract
