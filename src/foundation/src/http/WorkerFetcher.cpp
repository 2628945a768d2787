// The worker-pool fetcher: queueing, the worker loop, cancellation and shutdown.
#include "foundation/http/WorkerFetcher.h"

#include <algorithm>
#include <utility>

#include "foundation/http/CurlFetch.h"

namespace http {

WorkerFetcher::WorkerFetcher(FetchFunction fetch) : fetch_(std::move(fetch)) {}

WorkerFetcher::~WorkerFetcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    for (auto& [id, flag] : in_flight_) flag->exchange(true);
  }
  wake_.notify_all();
  // A worker inside a fetch finishes it first; its result is dropped because its flag is set.
  for (std::thread& worker : workers_) worker.join();
}

uint64_t WorkerFetcher::Submit(FetchRequest request) {
  uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = ++last_id_;
    queue_.push_back({id, std::move(request)});
    // Grow only while more work is outstanding (queued plus running) than there are threads.
    if (workers_.size() < kMaxWorkers && workers_.size() < queue_.size() + in_flight_.size()) {
      workers_.emplace_back([this] { WorkerLoop(); });
    }
  }
  wake_.notify_one();
  return id;
}

void WorkerFetcher::Cancel(uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [id](const Job& job) { return job.id == id; });
  if (auto it = in_flight_.find(id); it != in_flight_.end()) it->second->exchange(true);
  std::erase_if(completed_, [id](const CompletedFetch& entry) { return entry.id == id; });
}

std::vector<CompletedFetch> WorkerFetcher::TakeCompleted() {
  std::lock_guard lock(mutex_);
  return std::exchange(completed_, {});
}

void WorkerFetcher::WorkerLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    in_flight_.emplace(job.id, cancel);

    lock.unlock();
    FetchResult result = fetch_(job.request, *cancel);
    lock.lock();

    in_flight_.erase(job.id);
    // A cancellation drops the result, even a response that arrived just before it.
    if (!cancel->load()) completed_.push_back({job.id, std::move(result)});
  }
}

std::unique_ptr<Fetcher> MakeWorkerFetcher() {
  return std::make_unique<WorkerFetcher>(&CurlFetch);
}

}  // namespace http
