// Refusing request text with line breaks or NUL bytes.
#include "http/detail/RequestText.h"

#include <string_view>

namespace http {
namespace {

bool BreaksLine(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; a view built from the bare literal would end
  // before it and let NUL bytes through.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

}  // namespace

std::expected<void, std::string> CheckRequestMethod(std::string_view method) {
  if (BreaksLine(method)) return std::unexpected("the request method contains a line break or NUL byte");
  return {};
}

std::expected<void, std::string> CheckRequestHeaders(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (BreaksLine(name)) return std::unexpected("a request header name contains a line break or NUL byte");
    if (BreaksLine(value)) {
      // The name has already passed its own check, so quoting it brings no line break into the
      // message; the value is left out.
      return std::unexpected("the value of request header \"" + name + "\" contains a line break or NUL byte");
    }
  }
  return {};
}

std::expected<void, std::string> CheckContentType(std::string_view content_type) {
  if (BreaksLine(content_type)) return std::unexpected("the content type contains a line break or NUL byte");
  return {};
}

}  // namespace http
