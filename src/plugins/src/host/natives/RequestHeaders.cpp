// Reading a plugin request's headers from the JSON object the prelude hands over.
#include "host/natives/RequestHeaders.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "detail/StrictJson.h"
#include "foundation/text/AsciiCase.h"

namespace plugins::detail {
namespace {

// Kept in lower case because the lookup below uses the lowered name.
constexpr std::array<std::string_view, 6> kTransportHeaders = {
    "host", "content-length", "connection", "transfer-encoding", "expect", "upgrade"};

// Upper-case letters are missing on purpose of the caller's lowering: 'A' gives false, so only a
// lowered name may be tested.
bool IsTokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("!#$%&'*+-.^_|~`").contains(c);
}

}  // namespace

std::expected<http::HeaderList, std::string> ReadRequestHeaders(std::string_view json) {
  const std::optional<nlohmann::json> parsed = ParseStrictJson(json);
  if (!parsed) return std::unexpected("Headers must be JSON values");
  if (!parsed->is_object()) return std::unexpected("Request headers are an object of names and values");
  http::HeaderList headers;
  for (const auto& [name, member] : parsed->items()) {
    // Taking a string directly keeps its JSON quotes out of the header. Other values use their
    // JSON text: 5 becomes "5" and true becomes "true".
    std::string value = member.is_string() ? member.get<std::string>() : DumpCompact(member);
    const std::string lower = AsciiLower(name);
    // The test for an empty name is needed because all_of is true for an empty range. A carriage
    // return or line feed in the value would end the header line and let the rest pass as another
    // header.
    if (lower.empty() || !std::ranges::all_of(lower, IsTokenCharacter) || value.find_first_of("\r\n") != value.npos) {
      return std::unexpected(fmt::format("'{}' is not a header a request can carry", name));
    }
    // Header names ignore case, so "Host" and "HOST" are refused like "host". Names that pass are
    // sent as the plugin wrote them.
    if (std::ranges::find(kTransportHeaders, lower) != kTransportHeaders.end()) {
      return std::unexpected(fmt::format("Plugins can't set the {} header", name));
    }
    headers.emplace_back(name, std::move(value));
  }
  return headers;
}

}  // namespace plugins::detail
