// Text that reaches the HTTP layer from settings, catalogs and servers: addresses, answer headers and request text.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/http/CrackUrl.h"
#include "foundation/http/RawHeaders.h"
#include "http/detail/RequestText.h"

namespace {

void CheckUrl(std::string_view text) {
  const auto url = http::CrackUrl(text);
  if (!url) return;
  // The address a request goes to cracks again to the same place and carries no credentials.
  const std::string request_url = http::RequestUrl(*url);
  const auto again = http::CrackUrl(request_url);
  if (!again || again->host != url->host || again->port != url->port || again->secure != url->secure) {
    __builtin_trap();
  }
  if (url->host.find('@') != std::string::npos) __builtin_trap();
}

void CheckHeaders(std::string_view text) {
  for (const auto& [name, value] : http::ParseRawHeaders(text)) {
    for (const char c : name) {
      if (c >= 'A' && c <= 'Z') __builtin_trap();
    }
    if (!value.empty() &&
        (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t')) {
      __builtin_trap();
    }
  }
}

void CheckRequestText(std::string_view text) {
  const bool breaks_line = text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  if (breaks_line && http::CheckRequestMethod(text)) __builtin_trap();
  if (breaks_line && http::CheckContentType(text)) __builtin_trap();
  if (breaks_line && http::CheckRequestHeaders({{"X-Name", std::string(text)}})) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckUrl(text);
  CheckHeaders(text);
  CheckRequestText(text);
  return 0;
}
