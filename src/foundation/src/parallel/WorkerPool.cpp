// The shared worker threads and the hand-out of a pass's ranges.
#include "foundation/parallel/WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <system_error>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StopAfterRange.h"
#include "foundation/parallel/StopToken.h"

namespace parallel {

// A pass lives as long as its caller or any worker still holds it: the worker that finishes the last range
// signals the caller through it, possibly after the caller has stopped waiting.
struct WorkerPool::Pass {
  Pass(size_t ranges, const std::function<void(size_t)>& run, StopToken* token)
      : ranges(ranges),
        run(run),
        token(token),
        stop_after(token == nullptr ? std::nullopt : StopAfterRange::NotePass(ranges)) {}

  const size_t ranges;
  const std::function<void(size_t)>& run;
  // The caller's run stop, which the ranges ask on whichever thread runs them. A stop skips no range: the pass
  // comes back whole, and a body that asks the stop in its own loop answers for the items it leaves.
  StopToken* const token;
  // A test's stop, after this range has run.
  const std::optional<size_t> stop_after;
  std::atomic<size_t> next{0};
  std::atomic<size_t> finished{0};
  std::atomic<bool> failed{false};
  // Written only by the range that set `failed`, before it counts itself finished; read by the caller after all
  // ranges have.
  std::exception_ptr error;
  // With a token, the caller waits in slices between which it asks the token's trips: the owner's poll (Esc, say)
  // runs on the caller's thread only.
  std::mutex done_mutex;
  std::condition_variable done;
};

namespace {

constexpr std::chrono::milliseconds kOwnerPollSpacing{2};

}  // namespace

WorkerPool::WorkerPool(size_t workers, const ThreadStarter& start) {
  workers_.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    auto thread = start([this] { WorkLoop(); });
    if (!thread) break;
    workers_.push_back(std::move(*thread));
  }
}

WorkerPool::~WorkerPool() {
  {
    std::scoped_lock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(size_t ranges, const std::function<void(size_t)>& run) {
  if (ranges == 0) return;
  auto pass = std::make_shared<Pass>(ranges, run, CurrentStopToken());
  if (ranges > 1 && !workers_.empty()) {
    {
      std::scoped_lock lock(mutex_);
      passes_.push_back(pass);
    }
    wake_.notify_all();
  }
  TakeRanges(*pass);
  Retire(pass);
  // The ranges still running belong to workers, which are running them now.
  if (pass->token != nullptr) {
    std::unique_lock lock(pass->done_mutex);
    while (pass->finished.load(std::memory_order_acquire) != ranges) {
      pass->done.wait_for(lock, kOwnerPollSpacing);
      lock.unlock();
      pass->token->Check();
      lock.lock();
    }
  }
  for (size_t finished = pass->finished.load(std::memory_order_acquire); finished != ranges;
       finished = pass->finished.load(std::memory_order_acquire)) {
    pass->finished.wait(finished, std::memory_order_acquire);
  }
  if (pass->error) std::rethrow_exception(pass->error);
}

void WorkerPool::TakeRanges(Pass& pass) noexcept {
  const StopScope scope(pass.token);
  for (size_t r = pass.next.fetch_add(1, std::memory_order_relaxed); r < pass.ranges;
       r = pass.next.fetch_add(1, std::memory_order_relaxed)) {
    RunRange(pass, r);
    if (pass.finished.fetch_add(1, std::memory_order_acq_rel) + 1 != pass.ranges) continue;
    pass.finished.notify_all();
    if (pass.token != nullptr) {
      // Taken so that the caller cannot miss the wake-up between its look at the count and its wait.
      { const std::scoped_lock lock(pass.done_mutex); }
      pass.done.notify_all();
    }
  }
}

// A worker has no caller to hand an exception to, and the calling thread must not leave while workers still run
// ranges that refer to its frame, so every range's exception is kept for the end of the pass.
void WorkerPool::RunRange(Pass& pass, size_t range) noexcept {
  if (pass.failed.load(std::memory_order_relaxed)) return;
  try {
    pass.run(range);
  } catch (...) {
    if (!pass.failed.exchange(true, std::memory_order_relaxed)) pass.error = std::current_exception();
  }
  if (pass.stop_after == range) {
    pass.token->Stop(StopCause::kRequested);
    StopAfterRange::NoteTripped();
  }
}

namespace {

template <typename Queue, typename Pass>
void EraseQueued(Queue& passes, const Pass& pass) {
  const auto queued = std::ranges::find(passes, pass);
  if (queued != passes.end()) passes.erase(queued);
}

}  // namespace

void WorkerPool::Retire(const std::shared_ptr<Pass>& pass) {
  std::scoped_lock lock(mutex_);
  EraseQueued(passes_, pass);
}

void WorkerPool::WorkLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !passes_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Pass> pass = passes_.front();
    lock.unlock();
    TakeRanges(*pass);
    lock.lock();
    // Let go under the lock, which a fork holds: a worker freeing the last hold of a pass would otherwise hold the
    // allocator's lock in the forked child, whose first allocation then never returns.
    EraseQueued(passes_, pass);
    pass.reset();
  }
}

void WorkerPool::ForgetWorkersAfterFork() {
  // The threads do not exist here, so they are neither joined nor woken: the wake-up condition still counts them
  // as waiting and would wait for them. Their handles are left behind unused, in storage of their own: the child
  // must not allocate, since a worker may have held the allocator's lock when the parent forked.
  alignas(std::vector<std::thread>) static unsigned char left_behind[sizeof(std::vector<std::thread>)];
  new (left_behind) std::vector<std::thread>(std::move(workers_));
  workers_.clear();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool* const shared = [] {
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    // The thread facility reports failure by exception; this is its boundary.
    const ThreadStarter start = [](std::function<void()> work) -> std::expected<std::thread, std::string> {
      try {
        return std::thread(std::move(work));
      } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
      }
    };
    auto* pool = new WorkerPool(threads - 1, start);
    // A forked child (a death test, say) has none of the workers, so its passes run on the calling thread alone.
    // The lock is held across the fork, so that the child never inherits it taken by a worker.
    static WorkerPool* forking = pool;
    ::pthread_atfork([] { forking->mutex_.lock(); }, [] { forking->mutex_.unlock(); },
                     [] {
                       forking->mutex_.unlock();
                       forking->ForgetWorkersAfterFork();
                     });
    return pool;
  }();
  return *shared;
}

}  // namespace parallel
