// The community endpoint's answer is whatever the server (or something in between) sends.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/community/ParseCommunityLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string link = community::ParseCommunityLink(std::span<const uint8_t>(data, size));
  // Whatever arrives, only an https link (or nothing) may reach the shell's "open".
  if (!link.empty() && !link.starts_with("https://")) __builtin_trap();
  return 0;
}
