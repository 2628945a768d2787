// The threaded transport: one post at a time, results taken by polling, waiting on send and destruction.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/http/ThreadedTransport.h"
#include "loopback/LoopbackHttpServer.h"

namespace http {
namespace {

using namespace std::chrono_literals;

// Polls once per "frame" until a result comes.
std::optional<PostResult> PollUntilResult(Transport& transport) {
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < give_up) {
    if (std::optional<PostResult> result = transport.Poll()) return result;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

Request To(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

// A post function that answers with the request body's length as status; posts of held lengths wait until
// they are released.
class HeldPosts {
 public:
  PostFunction Function() {
    return [this](const Request& request) -> PostResult {
      const size_t size = request.body.size();
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !held_.contains(size); });
      finished_.insert(size);
      return static_cast<int32_t>(size);
    };
  }
  void Hold(size_t size) {
    std::lock_guard lock(mutex_);
    held_.insert(size);
  }
  void Release(size_t size) {
    std::lock_guard lock(mutex_);
    held_.erase(size);
    changed_.notify_all();
  }
  // Releases from another thread after `delay`.
  std::thread ReleaseAfter(size_t size, std::chrono::milliseconds delay) {
    return std::thread([this, size, delay] {
      std::this_thread::sleep_for(delay);
      Release(size);
    });
  }
  bool Finished(size_t size) {
    std::lock_guard lock(mutex_);
    return finished_.contains(size);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<size_t> held_;
  std::set<size_t> finished_;
};

Request WithBodySize(size_t size) {
  Request request;
  request.body.assign(size, 'x');
  return request;
}

TEST(ThreadedTransport, PollReturnsEachResultOnce) {
  HeldPosts posts;
  ThreadedTransport transport(posts.Function());
  EXPECT_FALSE(transport.Poll().has_value());
  transport.Send(WithBodySize(7));
  const std::optional<PostResult> result = PollUntilResult(transport);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, PostResult(7));
  EXPECT_FALSE(transport.Poll().has_value());
}

TEST(ThreadedTransport, SendWaitsForThePreviousPostAndAnUnpolledResultIsReplaced) {
  HeldPosts posts;
  ThreadedTransport transport(posts.Function());
  posts.Hold(1);
  transport.Send(WithBodySize(1));
  std::thread releaser = posts.ReleaseAfter(1, 50ms);
  transport.Send(WithBodySize(2));
  EXPECT_TRUE(posts.Finished(1));
  releaser.join();

  // Sending a third joins the second, whose result has then replaced the first's.
  posts.Hold(3);
  transport.Send(WithBodySize(3));
  EXPECT_EQ(transport.Poll(), std::optional<PostResult>(2));
  EXPECT_FALSE(transport.Poll().has_value());
  posts.Release(3);
  EXPECT_EQ(PollUntilResult(transport), std::optional<PostResult>(3));
}

TEST(ThreadedTransport, DestroyingWaitsForThePostInProgress) {
  HeldPosts posts;
  std::thread releaser;
  {
    ThreadedTransport transport(posts.Function());
    posts.Hold(3);
    transport.Send(WithBodySize(3));
    releaser = posts.ReleaseAfter(3, 50ms);
  }
  EXPECT_TRUE(posts.Finished(3));
  releaser.join();
}

TEST(MakeThreadedTransport, PostsOverTheNetworkAndReportsFailuresThroughPoll) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/busy", testsupport::LoopbackHttpServer::Answer(429, ""));
  server.Serve("/ok", testsupport::LoopbackHttpServer::Answer(204, ""));
  std::unique_ptr<Transport> transport = MakeThreadedTransport();

  const struct {
    std::string url;
    PostResult expected;
  } rows[] = {
      {server.Url("/busy"), 429},
      {"not a url", std::unexpected("the address is not a valid URL")},
      {server.Url("/ok"), 204},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    transport->Send(To(row.url));
    const std::optional<PostResult> result = PollUntilResult(*transport);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.expected);
  }
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace http
