// A bound on how deeply a JSON text nests, checked before it is parsed.
#pragma once

#include <string_view>

namespace mcp::detail {

// Whether no array or object of the text opens more than `limit` levels deep; brackets inside strings do not count.
constexpr bool NestingDepthWithin(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace mcp::detail
