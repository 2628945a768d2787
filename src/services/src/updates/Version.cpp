// Reading a release's version number.
#include <algorithm>
#include <charconv>

#include "services/updates/UpdateService.h"

namespace updates {

std::optional<Version> ParseVersion(std::string_view text) {
  int32_t parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  while (true) {
    const size_t stop = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, stop - start);
    if (count == 3 || part.empty() || part.size() > 6) return std::nullopt;
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    // Six digits reach at most 999999, so the conversion can't overflow.
    std::from_chars(part.data(), part.data() + part.size(), parts[count++]);
    if (stop == text.size()) break;
    start = stop + 1;
  }
  if (count < 2) return std::nullopt;
  return Version{parts[0], parts[1], parts[2]};
}

}  // namespace updates
