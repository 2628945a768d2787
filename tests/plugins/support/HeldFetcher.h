// A real fetcher that keeps what it was asked to send and holds finished results until the host takes them, so a test
// can wait for a response to arrive before it lets the host see it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/http/CurlFetch.h"
#include "foundation/http/Fetcher.h"
#include "foundation/http/WorkerFetcher.h"

namespace plugins::testing {

class HeldFetcher final : public http::Fetcher {
 public:
  // `deadline`, when given, replaces each request's time-out on the wire, so a test of a stalled server does not
  // wait the full time-out; the request the host submitted keeps its own.
  explicit HeldFetcher(std::optional<std::chrono::milliseconds> deadline = std::nullopt)
      : inner_(std::make_unique<http::WorkerFetcher>(
            [deadline](const http::FetchRequest& request, const std::atomic<bool>& cancel) {
              if (!deadline) return http::CurlFetch(request, cancel);
              http::FetchRequest shortened = request;
              shortened.timeout = *deadline;
              return http::CurlFetch(shortened, cancel);
            })) {}

  uint64_t Submit(http::FetchRequest request) override {
    submitted_->push_back(request);
    return inner_->Submit(std::move(request));
  }
  void Cancel(uint64_t id) override {
    inner_->Cancel(id);
    std::erase_if(held_, [id](const http::CompletedFetch& fetch) { return fetch.id == id; });
  }
  std::vector<http::CompletedFetch> TakeCompleted() override {
    Gather();
    return std::exchange(held_, {});
  }

  // True once `count` results wait to be taken; false when `limit` passes first.
  bool WaitForResults(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Gather(), held_.size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // What the host submitted, in order; shared so a test can read it after handing the fetcher over.
  std::shared_ptr<std::vector<http::FetchRequest>> Submitted() const { return submitted_; }

 private:
  void Gather() {
    for (http::CompletedFetch& fetch : inner_->TakeCompleted()) held_.push_back(std::move(fetch));
  }

  std::unique_ptr<http::Fetcher> inner_;
  std::vector<http::CompletedFetch> held_;
  std::shared_ptr<std::vector<http::FetchRequest>> submitted_ = std::make_shared<std::vector<http::FetchRequest>>();
};

}  // namespace plugins::testing
