// Finding the line of a given file in the engine's stack text.
#include "detail/StackScan.h"

#include <charconv>
#include <limits>

namespace scripting::detail {
namespace {

// A decimal integer at the start of `text` (digits after it are ignored), when it fits and is above 0.
std::optional<int32_t> LeadingLineNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || value <= 0 || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::optional<int32_t> LineOfStackLine(std::string_view line, std::string_view location) {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view place = line.substr(at + 1);
  const size_t last_colon = place.rfind(':');
  if (last_colon == std::string_view::npos || last_colon == 0) return std::nullopt;
  const size_t line_colon = place.rfind(':', last_colon - 1);
  if (line_colon == std::string_view::npos) return std::nullopt;
  if (place.substr(0, line_colon) != location) return std::nullopt;
  return LeadingLineNumber(place.substr(line_colon + 1, last_colon - line_colon - 1));
}

}  // namespace

std::optional<int32_t> FindErrorLine(std::string_view stack, std::string_view location) {
  while (!stack.empty()) {
    const size_t end = stack.find('\n');
    const std::string_view line = stack.substr(0, end);
    if (const std::optional<int32_t> number = LineOfStackLine(line, location)) return number;
    if (end == std::string_view::npos) break;
    stack.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace scripting::detail
