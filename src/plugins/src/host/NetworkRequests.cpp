// Plugins' network requests between the native that sends one and the frame that delivers its result.
#include "host/NetworkRequests.h"

#include <algorithm>
#include <expected>

namespace plugins {

// A finished request still counts while its result waits for delivery, because its entry stays in
// `fetches` until then. Matching the generation leaves out requests of an earlier start.
size_t NetworkRequests::CountInFlight(std::string_view plugin_id, uint64_t generation) const {
  return static_cast<size_t>(std::ranges::count_if(fetches, [&](const auto& entry) {
    return entry.second.plugin_id == plugin_id && entry.second.generation == generation;
  }));
}

// Entries in `results` may stay behind: PollRequests drops a result whose id is no longer in
// `fetches`.
void NetworkRequests::Forget(std::string_view plugin_id) {
  std::erase_if(fetches, [&](const auto& entry) {
    if (entry.second.plugin_id != plugin_id) return false;
    if (fetcher) fetcher->Cancel(entry.first);
    return true;
  });
  std::erase_if(bodies, [&](const auto& entry) { return entry.first.first == plugin_id; });
}

void NetworkRequests::Revoke(std::string_view plugin_id) {
  // The entries stay in `fetches`, since delivery needs them to find the plugin.
  for (const auto& [id, pending] : fetches) {
    if (pending.plugin_id != plugin_id) continue;
    if (fetcher) fetcher->Cancel(id);
    // A response that had already finished is replaced by the failure, so the plugin gets one
    // result per request.
    std::erase_if(results, [id](const http::CompletedFetch& result) { return result.id == id; });
    results.push_back({id, std::unexpected(std::string(kRevoked))});
  }
}

}  // namespace plugins
