// "analytics.txt" may be old, damaged or edited by hand: any text reads as a state whose normal form reads back to
// the same state, and quoting any text for a payload, cut or not, gives one JSON string.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/analytics/AnalyticsState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const analytics::AnalyticsState state = analytics::ParseState(text);
  if (state.installation_id.empty() || state.installation_id.size() > 128) __builtin_trap();
  const std::string written = analytics::FormatState(state);
  if (analytics::ParseState(written) != state) __builtin_trap();

  const size_t cut = size == 0 ? 0 : data[0];
  for (const std::string& quoted : {analytics::JsonQuote(text), analytics::JsonQuote(text, cut)}) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') __builtin_trap();
    // Every quote inside is escaped and no control byte is left bare.
    for (size_t index = 1; index + 1 < quoted.size(); ++index) {
      const auto byte = static_cast<uint8_t>(quoted[index]);
      if (byte < 0x20) __builtin_trap();
      if (quoted[index] == '\\') {
        ++index;
      } else if (quoted[index] == '"') {
        __builtin_trap();
      }
    }
  }
  return 0;
}
