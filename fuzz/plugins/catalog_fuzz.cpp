// A plugin catalog document as a server might send it. What reads without error lists non-empty ids and lower-case
// 64-digit digests; a refusal says why.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "plugins/extensions/PluginCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = extensions::ParseCatalog(text);
  if (!entries) {
    if (entries.error().empty()) __builtin_trap();
    return 0;
  }
  for (const extensions::CatalogEntry& entry : *entries) {
    const bool lower_hex =
        std::ranges::all_of(entry.sha256, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (entry.id.empty() || entry.sha256.size() != 64 || !lower_hex) __builtin_trap();
  }
  return 0;
}
