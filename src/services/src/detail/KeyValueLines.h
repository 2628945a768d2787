// The small "key=value" text files the services keep: lines split at "\n" with a final "\r" dropped; empty lines
// and lines without "=" are skipped; the key is the text before the first "=", the value the rest.
#pragma once

#include <algorithm>
#include <string_view>

namespace services::detail {

template <typename Visit>
void ForEachKeyValueLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    visit(line.substr(0, equals), line.substr(equals + 1));
  }
}

}  // namespace services::detail
