// The plugins' network requests between the native that sends one and the frame that delivers its result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/http/Fetcher.h"

namespace plugins {

// One request in flight, keyed by the fetcher's id.
struct PendingFetch {
  std::string plugin_id;
  // The start of the plugin that sent it; a later start never sees its result.
  uint64_t generation = 0;
  // The id the plugin was given; counts from 1 within one start.
  uint64_t request_id = 0;
  // The model the sending code ran on.
  uint64_t model_serial = 0;
};

struct NetworkRequests {
  static constexpr size_t kMaxInFlight = 8;
  static constexpr std::string_view kRevoked = "the permission was revoked";

  // Absent in a build that can't make requests; then no plugin is offered "network".
  std::unique_ptr<http::Fetcher> fetcher;
  std::map<uint64_t, PendingFetch> fetches;
  // Finished results not delivered yet, oldest first.
  std::vector<http::CompletedFetch> results;
  // The body of a response while its delivery runs, by plugin id and request id.
  std::map<std::pair<std::string, uint64_t>, std::vector<uint8_t>, std::less<>> bodies;

  // Requests of this start of the plugin that have not been delivered.
  size_t CountInFlight(std::string_view plugin_id, uint64_t generation) const;
  // A stopped plugin's requests are cancelled and forgotten, so their results are dropped when they arrive.
  void Forget(std::string_view plugin_id);
  // A revoked plugin's requests are cancelled and fail at the next delivery, before anything the fetcher finishes
  // later.
  void Revoke(std::string_view plugin_id);
};

}  // namespace plugins
