// The headers a plugin's request carries, read from the JSON object the prelude hands over.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "foundation/http/FetchRequest.h"

namespace plugins::detail {

// Each member becomes a header: the name as written, the value the member's string or, for any other value, its
// compact JSON text; in the order of the parsed object. Refused, with the message a TypeError carries: text that is
// no JSON object, a name that is not an HTTP token, a value that breaks the line, and the headers that describe the
// connection or the message's framing, which only the transport may set.
std::expected<http::HeaderList, std::string> ReadRequestHeaders(std::string_view json);

}  // namespace plugins::detail
