// The worker-pool fetcher: a FIFO queue of fetches run by up to eight worker threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/http/Fetcher.h"

namespace http {

// Runs one request; the flag turns true when the caller no longer wants the result.
using FetchFunction = std::function<FetchResult(const FetchRequest&, const std::atomic<bool>& cancel)>;

class WorkerFetcher final : public Fetcher {
 public:
  static constexpr size_t kMaxWorkers = 8;

  // Starts no thread; workers start on demand in Submit.
  explicit WorkerFetcher(FetchFunction fetch);
  ~WorkerFetcher() override;

  WorkerFetcher(const WorkerFetcher&) = delete;
  WorkerFetcher& operator=(const WorkerFetcher&) = delete;

  // Throws std::system_error when a needed worker thread cannot be started; the request stays queued.
  uint64_t Submit(FetchRequest request) override;
  void Cancel(uint64_t id) override;
  [[nodiscard]] std::vector<CompletedFetch> TakeCompleted() override;

 private:
  struct Job {
    uint64_t id = 0;
    FetchRequest request;
  };

  void WorkerLoop();

  // Called by the workers only, never under the lock.
  FetchFunction fetch_;
  // Guards every member below. Never held while a fetch runs.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  uint64_t last_id_ = 0;
  std::deque<Job> queue_;
  // One entry exactly while a worker runs that request; the flag is shared so it outlives the entry.
  std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> in_flight_;
  std::vector<std::thread> workers_;
  std::vector<CompletedFetch> completed_;
};

}  // namespace http
