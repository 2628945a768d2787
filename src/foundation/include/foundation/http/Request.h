// The record of one POST that a transport sends, and the result it reports for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace http {

struct Request {
  // Absolute http or https URL.
  std::string url;
  // The value of the Content-Type header.
  std::string contentType;
  std::vector<uint8_t> body;
  // Limits each phase (connect, send, receive).
  std::chrono::milliseconds timeout{60000};
};

// The HTTP status of the answer (any status is a successful post), or an error message.
using PostResult = std::expected<int32_t, std::string>;

}  // namespace http
