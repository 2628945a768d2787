// The one-at-a-time posting interface: send a request in the background, poll for its status.
#pragma once

#include <memory>
#include <optional>

#include "foundation/http/Request.h"

namespace http {

// Called from one thread (the application thread).
class Transport {
 public:
  // Waits for the post in progress, if any.
  virtual ~Transport() = default;

  // Starts posting in the background; waits first while the previous post still runs.
  virtual void Send(Request request) = 0;
  // The result of the most recently finished post if not taken yet; never waits.
  [[nodiscard]] virtual std::optional<PostResult> Poll() = 0;
};

// A threaded transport that posts with CurlPost.
[[nodiscard]] std::unique_ptr<Transport> MakeThreadedTransport();

}  // namespace http
