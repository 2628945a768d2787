// The threaded transport: posts one request at a time on a thread of its own and keeps the result for polling.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/http/Transport.h"

namespace http {

using PostFunction = std::function<PostResult(const Request&)>;

class ThreadedTransport final : public Transport {
 public:
  // Starts no thread.
  explicit ThreadedTransport(PostFunction post);
  ~ThreadedTransport() override;

  ThreadedTransport(const ThreadedTransport&) = delete;
  ThreadedTransport& operator=(const ThreadedTransport&) = delete;

  // Joins the previous post first. Throws std::system_error when the thread cannot be started.
  void Send(Request request) override;
  [[nodiscard]] std::optional<PostResult> Poll() override;

 private:
  PostFunction post_;
  // The latest post's thread, running or finished but not yet joined.
  std::thread thread_;
  // Guards only the result slot.
  std::mutex mutex_;
  std::optional<PostResult> result_;
};

}  // namespace http
