// Parsing a response's raw header block into (name, value) pairs.
#pragma once

#include <string_view>

#include "foundation/http/FetchRequest.h"

namespace http {

// Splits at CR LF; skips empty lines, the status line and lines without ":". Names are lower-cased
// (ASCII only) and kept untrimmed; values lose leading and trailing spaces and tabs. Repeats stay, in order.
[[nodiscard]] HeaderList ParseRawHeaders(std::string_view raw);

}  // namespace http
