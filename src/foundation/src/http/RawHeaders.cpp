// Parsing a response's raw header block.
#include "foundation/http/RawHeaders.h"

#include <string>

#include "foundation/text/AsciiCase.h"

namespace http {
namespace {

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void AppendHeader(std::string_view line, HeaderList& headers) {
  // Blank lines, status lines and lines without a colon add nothing, so a block holding several
  // answers yields one combined list.
  if (line.empty() || line.starts_with("HTTP/")) return;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  // Only the first colon splits: "Host: a:80" keeps "a:80" as its value. Repeated names stay
  // separate entries, in order.
  headers.emplace_back(AsciiLower(line.substr(0, colon)), std::string(TrimSpacesAndTabs(line.substr(colon + 1))));
}

}  // namespace

HeaderList ParseRawHeaders(std::string_view raw) {
  HeaderList headers;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find("\r\n", start);
    // A last line without CR LF still counts; `start` then passes the end and stops the loop.
    if (end == std::string_view::npos) end = raw.size();
    AppendHeader(raw.substr(start, end - start), headers);
    start = end + 2;
  }
  return headers;
}

}  // namespace http
