// A URL a plugin fetches: the URL policy, then the host matched against patterns. The first line is the URL, each
// later line a host pattern. A URL that passes normalises to itself, and its host is what the patterns see.
#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/host/PluginPermissions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t line_end = std::min(text.find('\n'), text.size());
  const std::string_view url = text.substr(0, line_end);
  plugins::PluginPermissions permissions;
  for (size_t start = line_end + 1; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    permissions.network.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  const auto target = plugins::CheckFetchUrl(url);
  (void)permissions.AllowsHost(url);
  if (!target) {
    if (target.error().empty()) __builtin_trap();
    return 0;
  }
  const auto again = plugins::CheckFetchUrl(target->url);
  if (!again || *again != *target) __builtin_trap();
  (void)permissions.AllowsHost(target->host);
  if (!plugins::PluginPermissions{.network = {target->host}}.AllowsHost(target->host)) __builtin_trap();
  return 0;
}
