// Refusing request text that would end a line of the request early: methods, header names and values.
#pragma once

#include <expected>
#include <string>

#include "foundation/http/FetchRequest.h"

namespace http {

// A method, header name or header value holding CR, LF or NUL would split the request and let its sender
// write headers or requests of its own; such requests fail here instead of being sent.
[[nodiscard]] std::expected<void, std::string> CheckRequestMethod(std::string_view method);
[[nodiscard]] std::expected<void, std::string> CheckRequestHeaders(const HeaderList& headers);
[[nodiscard]] std::expected<void, std::string> CheckContentType(std::string_view content_type);

}  // namespace http
