// Interface state text split as Dear ImGui splits its state file: at line feeds and carriage returns, each line
// ending at a zero byte, section headers, comments and empty lines never reaching an entry's reader.
#pragma once

#include <algorithm>
#include <string_view>

namespace fuzz_gui {

template <typename ReadLine>
void ForEachEntryLine(std::string_view text, const ReadLine& read_line) {
  while (!text.empty()) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    line = line.substr(0, line.find('\0'));
    if (line.empty() || line.front() == '[' || line.front() == ';') continue;
    read_line(line);
  }
}

}  // namespace fuzz_gui
