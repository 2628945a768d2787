// The threaded transport: one request thread at a time and a result slot that the owner polls.
#include "foundation/http/ThreadedTransport.h"

#include <utility>

#include "foundation/http/CurlFetch.h"

namespace http {

ThreadedTransport::ThreadedTransport(PostFunction post) : post_(std::move(post)) {}

ThreadedTransport::~ThreadedTransport() {
  if (thread_.joinable()) thread_.join();
}

void ThreadedTransport::Send(Request request) {
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, request = std::move(request)] {
    PostResult result = post_(request);
    std::lock_guard lock(mutex_);
    // An unpolled earlier result is replaced: only the latest post counts.
    result_ = std::move(result);
  });
}

std::optional<PostResult> ThreadedTransport::Poll() {
  std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

std::unique_ptr<Transport> MakeThreadedTransport() {
  return std::make_unique<ThreadedTransport>(&CurlPost);
}

}  // namespace http
