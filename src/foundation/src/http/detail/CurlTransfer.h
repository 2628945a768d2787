// One HTTP exchange over libcurl with the layer's limits: phase time-outs, a deadline, a body cap and cancellation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/http/CrackUrl.h"
#include "foundation/http/FetchRequest.h"

namespace http {

struct TransferSpec {
  // Exactly "HEAD" asks for no body.
  std::string_view method = "GET";
  CrackedUrl url;
  // Checked by the caller: no CR, LF or NUL anywhere.
  HeaderList headers;
  std::span<const uint8_t> body;
  // No phase (connecting, sending, waiting for the answer, receiving) may stall longer than this.
  std::chrono::milliseconds timeout{30000};
  // When set, the whole exchange must end within `timeout` of `start`.
  bool deadline = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // False: the exchange ends as soon as the status and headers are in.
  bool read_body = true;
  uint64_t max_body_bytes = UINT64_MAX;
  // Read while the exchange runs; null when it cannot be cancelled.
  const std::atomic<bool>* cancel = nullptr;
};

struct TransferReply {
  int32_t status = 0;
  // The final answer's header lines (1xx answers dropped), each ending in CR LF.
  std::string raw_headers;
  std::vector<uint8_t> body;
};

// Never follows redirects, keeps no cookies and offers no credentials; the user agent is "Quarvel".
[[nodiscard]] std::expected<TransferReply, std::string> RunTransfer(const TransferSpec& spec);

// libcurl's text for a failed call: its detail when there is one, else the text for the code, else
// "HTTP error " and the code; trailing CR, LF and periods removed.
[[nodiscard]] std::string CurlErrorText(int code, std::string_view detail);

// Whether a host as a cracked URL spells it names this machine: "localhost" and its subdomains, 127.0.0.0/8 and
// [::1]. Such traffic never goes through a proxy.
[[nodiscard]] bool IsLoopbackHost(std::string_view host);

}  // namespace http
