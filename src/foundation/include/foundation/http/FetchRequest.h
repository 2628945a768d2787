// The records of one fetch: the request, the response and the result a fetcher reports for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace http {

// Header (name, value) pairs in the order they are sent or were received.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FetchRequest {
  // Sent unchanged; exactly "HEAD" means no body is read.
  std::string method = "GET";
  // Absolute http or https URL.
  std::string url;
  HeaderList headers;
  // Empty means no body is sent.
  std::vector<uint8_t> body;
  // Limits each phase (connect, send, receive) and, counted from the start, the whole fetch of the body.
  std::chrono::milliseconds timeout{30000};
  uint64_t maxResponseBytes = 67108864;
};

struct FetchResponse {
  // Any status, 3xx to 5xx included, is a successful fetch.
  int32_t status = 0;
  // In the server's order, names lower-cased, the status line left out.
  HeaderList headers;
  std::vector<uint8_t> body;
};

// The response, or one lower-case error message without a final period.
using FetchResult = std::expected<FetchResponse, std::string>;

struct CompletedFetch {
  uint64_t id = 0;
  FetchResult result;
};

}  // namespace http
