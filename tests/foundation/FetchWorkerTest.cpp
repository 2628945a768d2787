// The worker-pool fetcher: ids, pool growth, completion order, cancellation and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "foundation/http/WorkerFetcher.h"
#include "loopback/LoopbackHttpServer.h"

namespace http {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 5s;

// A fetch function whose fetches block until the test releases them (or cancels them), so that the test
// decides when each one ends. It records which requests ran and on which threads.
class HeldFetches {
 public:
  FetchFunction Function() {
    return [this](const FetchRequest& request, const std::atomic<bool>& cancel) -> FetchResult {
      std::unique_lock lock(mutex_);
      started_.push_back(request.url);
      threads_.insert(std::this_thread::get_id());
      changed_.notify_all();
      // Polls the flag the way a body read does.
      while (!released_all_ && !released_.contains(request.url) && !cancel.load()) changed_.wait_for(lock, 1ms);
      if (cancel.load()) cancelled_.insert(request.url);
      return FetchResponse{200, {}, std::vector<uint8_t>(request.url.begin(), request.url.end())};
    };
  }

  void Release(const std::string& url) {
    std::lock_guard lock(mutex_);
    released_.insert(url);
    changed_.notify_all();
  }
  void ReleaseAll() {
    std::lock_guard lock(mutex_);
    released_all_ = true;
    changed_.notify_all();
  }
  bool WaitStarted(const std::string& url) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return std::ranges::count(started_, url) > 0; });
  }
  bool WaitStartedCount(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return started_.size() >= count; });
  }
  bool Started(const std::string& url) {
    std::lock_guard lock(mutex_);
    return std::ranges::count(started_, url) > 0;
  }
  size_t StartedCount() {
    std::lock_guard lock(mutex_);
    return started_.size();
  }
  size_t ThreadCount() {
    std::lock_guard lock(mutex_);
    return threads_.size();
  }
  bool SawCancel(const std::string& url) {
    std::lock_guard lock(mutex_);
    return cancelled_.contains(url);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  std::set<std::thread::id> threads_;
  std::set<std::string> released_;
  std::set<std::string> cancelled_;
  bool released_all_ = false;
};

FetchRequest Named(const std::string& name) {
  FetchRequest request;
  request.url = name;
  return request;
}

std::vector<uint64_t> Ids(const std::vector<CompletedFetch>& entries) {
  std::vector<uint64_t> ids;
  for (const CompletedFetch& entry : entries) ids.push_back(entry.id);
  return ids;
}

// Takes completed entries until `count` have arrived or patience runs out.
std::vector<CompletedFetch> TakeAtLeast(Fetcher& fetcher, size_t count) {
  std::vector<CompletedFetch> taken;
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (taken.size() < count && std::chrono::steady_clock::now() < give_up) {
    for (CompletedFetch& entry : fetcher.TakeCompleted()) taken.push_back(std::move(entry));
    std::this_thread::sleep_for(1ms);
  }
  return taken;
}

class WorkerFetcherTest : public ::testing::Test {
 protected:
  ~WorkerFetcherTest() override {
    held_.ReleaseAll();
    fetcher_.reset();
  }

  // Occupies all eight workers with held fetches "busy-1" to "busy-N" after the given leading requests.
  void FillPool(const std::vector<std::string>& leading) {
    for (const std::string& name : leading) fetcher_->Submit(Named(name));
    for (size_t i = leading.size(); i < WorkerFetcher::kMaxWorkers; ++i) {
      fetcher_->Submit(Named("busy-" + std::to_string(i)));
    }
    ASSERT_TRUE(held_.WaitStartedCount(WorkerFetcher::kMaxWorkers));
  }

  HeldFetches held_;
  std::unique_ptr<WorkerFetcher> fetcher_ = std::make_unique<WorkerFetcher>(held_.Function());
};

TEST_F(WorkerFetcherTest, IdsStartAtOneForEveryFetcher) {
  HeldFetches other_held;
  WorkerFetcher other(other_held.Function());
  other_held.ReleaseAll();
  held_.ReleaseAll();
  EXPECT_EQ(fetcher_->Submit(Named("a")), 1u);
  EXPECT_EQ(fetcher_->Submit(Named("b")), 2u);
  EXPECT_EQ(other.Submit(Named("c")), 1u);
  const std::vector<CompletedFetch> done = TakeAtLeast(*fetcher_, 2);
  ASSERT_EQ(done.size(), 2u);
  for (const CompletedFetch& entry : done) {
    ASSERT_TRUE(entry.result.has_value());
    EXPECT_EQ(std::string(entry.result->body.begin(), entry.result->body.end()), entry.id == 1 ? "a" : "b");
  }
}

TEST_F(WorkerFetcherTest, PoolGrowsWithOutstandingWorkUpToEightThreads) {
  for (int i = 0; i < 20; ++i) fetcher_->Submit(Named("job-" + std::to_string(i)));
  ASSERT_TRUE(held_.WaitStartedCount(8));
  held_.ReleaseAll();
  EXPECT_EQ(TakeAtLeast(*fetcher_, 20).size(), 20u);
  EXPECT_EQ(held_.ThreadCount(), 8u);
}

TEST_F(WorkerFetcherTest, IdleWorkerTakesTheNextRequestWithoutANewThread) {
  held_.ReleaseAll();
  for (int i = 0; i < 3; ++i) {
    fetcher_->Submit(Named("one-at-a-time-" + std::to_string(i)));
    ASSERT_EQ(TakeAtLeast(*fetcher_, 1).size(), 1u);
  }
  EXPECT_EQ(held_.ThreadCount(), 1u);
}

// With every worker busy, a queued probe starts only on the worker that just finished, and only after that
// worker has filed its result: seeing the probe start proves the result is in the completed list.
TEST_F(WorkerFetcherTest, ResultsComeInCompletionOrder) {
  FillPool({"first", "second", "third"});
  const std::pair<std::string, std::string> steps[] = {
      {"third", "probe-a"}, {"first", "probe-b"}, {"second", "probe-c"}};
  for (const auto& [finish, probe] : steps) {
    fetcher_->Submit(Named(probe));
    held_.Release(finish);
    ASSERT_TRUE(held_.WaitStarted(probe));
  }
  EXPECT_EQ(Ids(fetcher_->TakeCompleted()), (std::vector<uint64_t>{3, 1, 2}));
  EXPECT_TRUE(fetcher_->TakeCompleted().empty());
}

TEST_F(WorkerFetcherTest, CancelledRequestsAreNeverReported) {
  FillPool({"done-then-cancelled", "running-then-cancelled"});
  const uint64_t queued_id = fetcher_->Submit(Named("queued-then-cancelled"));
  const uint64_t probe_id = fetcher_->Submit(Named("probe-a"));
  fetcher_->Cancel(queued_id);

  // Finished and filed, then cancelled before anyone took it.
  held_.Release("done-then-cancelled");
  ASSERT_TRUE(held_.WaitStarted("probe-a"));
  fetcher_->Cancel(1);

  // Cancelled while running: the fetch sees its flag, returns a response anyway, and the response is dropped.
  fetcher_->Submit(Named("probe-b"));
  fetcher_->Cancel(2);
  ASSERT_TRUE(held_.WaitStarted("probe-b"));
  EXPECT_TRUE(held_.SawCancel("running-then-cancelled"));

  // Ids never issued, or already taken, change nothing.
  fetcher_->Cancel(0);
  fetcher_->Cancel(999);
  EXPECT_TRUE(fetcher_->TakeCompleted().empty());

  held_.Release("probe-a");
  const std::vector<CompletedFetch> probe = TakeAtLeast(*fetcher_, 1);
  EXPECT_EQ(Ids(probe), std::vector<uint64_t>{probe_id});
  fetcher_->Cancel(probe_id);

  held_.ReleaseAll();
  const std::vector<CompletedFetch> rest = TakeAtLeast(*fetcher_, WorkerFetcher::kMaxWorkers - 1);
  fetcher_.reset();
  EXPECT_EQ(rest.size(), WorkerFetcher::kMaxWorkers - 1);
  for (const uint64_t id : Ids(rest)) {
    EXPECT_NE(id, 1u);
    EXPECT_NE(id, 2u);
    EXPECT_NE(id, queued_id);
    EXPECT_NE(id, probe_id);
  }
  EXPECT_FALSE(held_.Started("queued-then-cancelled"));
}

TEST_F(WorkerFetcherTest, DestroyingEndsRunningFetchesAndNeverRunsQueuedOnes) {
  FillPool({});
  fetcher_->Submit(Named("queued-1"));
  fetcher_->Submit(Named("queued-2"));
  fetcher_.reset();
  EXPECT_EQ(held_.StartedCount(), WorkerFetcher::kMaxWorkers);
  EXPECT_FALSE(held_.Started("queued-1"));
  EXPECT_FALSE(held_.Started("queued-2"));
  EXPECT_TRUE(held_.SawCancel("busy-0"));
}

TEST(MakeWorkerFetcher, FetchesOverTheNetworkAndCancelsARunningFetch) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/ok", testsupport::LoopbackHttpServer::Answer(200, "fine"));
  server.Serve("/drip", {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"}, {10000ms, "rest"}});
  std::unique_ptr<Fetcher> fetcher = MakeWorkerFetcher();

  FetchRequest missing;
  missing.url = server.Url("/missing");
  FetchRequest ok;
  ok.url = server.Url("/ok");
  FetchRequest drip;
  drip.url = server.Url("/drip");
  const uint64_t missing_id = fetcher->Submit(missing);
  const uint64_t ok_id = fetcher->Submit(ok);
  const uint64_t drip_id = fetcher->Submit(drip);

  std::vector<CompletedFetch> done = TakeAtLeast(*fetcher, 2);
  ASSERT_EQ(done.size(), 2u);
  std::ranges::sort(done, {}, &CompletedFetch::id);
  EXPECT_EQ(done[0].id, missing_id);
  ASSERT_TRUE(done[0].result.has_value());
  EXPECT_EQ(done[0].result->status, 404);
  EXPECT_EQ(done[1].id, ok_id);
  ASSERT_TRUE(done[1].result.has_value());
  EXPECT_EQ(done[1].result->status, 200);

  // The drip would run for ten seconds; cancelling it lets the destructor end it at once.
  ASSERT_TRUE(server.WaitForRequests(3, kPatience));
  fetcher->Cancel(drip_id);
  EXPECT_TRUE(fetcher->TakeCompleted().empty());
  const auto before = std::chrono::steady_clock::now();
  fetcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

}  // namespace
}  // namespace http
