// The UTF-8 helpers take text from files, plugins and the clipboard, valid or not.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool valid = IsValidUtf8(text);
  if (CountUtf8CodePoints(text) > text.size()) __builtin_trap();

  // Trimming only removes from the ends, and never breaks a well-formed text.
  const std::string trimmed = TrimUtf8WhiteSpace(text);
  if (text.find(trimmed) == std::string_view::npos) __builtin_trap();
  if (valid && !IsValidUtf8(trimmed)) __builtin_trap();
  if (TrimUtf8WhiteSpace(trimmed) != trimmed) __builtin_trap();

  // Repairing always gives well-formed text and leaves well-formed text alone.
  const std::string repaired = RepairUtf8(text);
  if (!IsValidUtf8(repaired) || (valid && repaired != text)) __builtin_trap();

  // Decoding always moves forward, stays in range and yields scalar values only.
  for (size_t at = 0; at < text.size();) {
    const size_t before = at;
    const char32_t c = NextUtf8CodePoint(text, at);
    if (at <= before || at > text.size() || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) __builtin_trap();
  }
  return 0;
}
