// The headers a plugin hands to a request, as JSON text. What is accepted is safe to send: every name an HTTP token
// that is not one of the transport's own, no value that breaks the line; what is refused says why.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/AsciiCase.h"
#include "host/natives/RequestHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto headers = plugins::detail::ReadRequestHeaders(text);
  if (!headers) {
    if (headers.error().empty()) __builtin_trap();
    return 0;
  }
  for (const auto& [name, value] : *headers) {
    const bool visible = std::ranges::all_of(name, [](char c) { return c > ' ' && c < '\x7f'; });
    if (name.empty() || !visible || name.find_first_of(":()<>@,;\\\"/[]?={}") != std::string::npos) __builtin_trap();
    if (value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    const std::string lower = AsciiLower(name);
    for (std::string_view reserved :
         {"host", "content-length", "connection", "transfer-encoding", "expect", "upgrade"}) {
      if (lower == reserved) __builtin_trap();
    }
  }
  return 0;
}
