// What the release service answers and what "updates.txt" holds are outside input: an answer gives a release
// whose version parses and whose links the browser opener takes, or a message; the settings file reads back from
// what it writes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/updates/UpdateService.h"

namespace {

// An https link with something after the scheme, handed to the opener as one argument: no space or control byte.
bool IsOpenableLink(std::string_view link) {
  return link.size() > 8 && link.starts_with("https://") &&
         std::ranges::none_of(link, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto release = updates::ParseReleaseAnswer(std::span<const uint8_t>(data, size));
  if (release) {
    if (!updates::ParseVersion(release->version)) __builtin_trap();
    if (!IsOpenableLink(release->download_url)) __builtin_trap();
    if (!release->notes_url.empty() && !IsOpenableLink(release->notes_url)) __builtin_trap();
  } else if (release.error().empty()) {
    __builtin_trap();
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto version = updates::ParseVersion(text)) {
    if (version->major < 0 || version->minor < 0 || version->patch < 0) __builtin_trap();
  }
  const updates::UpdateSettings settings = updates::ParseSettings(text);
  if (!settings.skipped_version.empty() && !updates::ParseVersion(settings.skipped_version)) __builtin_trap();
  if (updates::ParseSettings(updates::FormatSettings(settings)) != settings) __builtin_trap();
  return 0;
}
