// The asynchronous fetcher interface: submit, cancel, and collect completed fetches by polling.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/http/FetchRequest.h"

namespace http {

// Called from one thread (the application thread); never blocks on the network except in the destructor.
class Fetcher {
 public:
  // Cancels everything queued or running, waits for the worker threads and discards untaken results.
  virtual ~Fetcher() = default;

  // Queues the request and returns its id: 1 for the first request of a fetcher, then one more each time.
  virtual uint64_t Submit(FetchRequest request) = 0;
  // Withdraws interest: the id never appears in TakeCompleted afterwards. Unknown ids are ignored.
  virtual void Cancel(uint64_t id) = 0;
  // The completed fetches not taken before, in the order they completed.
  [[nodiscard]] virtual std::vector<CompletedFetch> TakeCompleted() = 0;
};

// A worker-pool fetcher that runs its requests with CurlFetch.
[[nodiscard]] std::unique_ptr<Fetcher> MakeWorkerFetcher();

}  // namespace http
