// Worker threads kept for the life of the pool, which passes over large arrays share instead of starting their own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace parallel {

// Starts a thread running `work`, or reports why it could not.
using ThreadStarter = std::function<std::expected<std::thread, std::string>(std::function<void()> work)>;

// Opening a large model runs dozens of passes one after another, each only milliseconds long; starting threads
// for each pass left every pass waiting on thread starts. The pool's workers sleep between passes.
class WorkerPool {
 public:
  // Starts up to `workers` threads through `start`; the ones that cannot be started are done without.
  WorkerPool(size_t workers, const ThreadStarter& start);
  // Wakes the workers and joins them; no pass may still run.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls run(r) once for each r in [0, ranges), on the workers that are free and on the calling thread, which
  // takes ranges too and returns once all have run. The caller claiming ranges itself is what lets a range start a
  // pass of its own, and lets a pool without workers run every pass. The caller takes ranges of this pass only,
  // never another caller's, which might wait for a lock the caller holds.
  // The ranges carry the caller's stop token, and a stop skips none of them (see ParallelFor).
  // The first exception a range throws, on any thread, ends the pass: ranges not yet started are skipped, and it
  // is thrown again here once no range of the pass runs any more. The pool stays usable.
  void Run(size_t ranges, const std::function<void(size_t)>& run);

  size_t WorkerCount() const { return workers_.size(); }

  // The process's pool, started on first use with a worker per processor beside the caller (at most
  // kMaxThreads threads in all). Never destroyed: passes may still run while static objects are destroyed
  // at exit.
  static WorkerPool& Shared();

 private:
  struct Pass;

  void WorkLoop();
  // Takes ranges of the pass until none is left.
  static void TakeRanges(Pass& pass) noexcept;
  // Runs one range unless the pass has failed already; keeps the pass's first exception.
  static void RunRange(Pass& pass, size_t range) noexcept;
  // Drops the pass from the queue once all its ranges are taken, so that no worker wakes for it again.
  void Retire(const std::shared_ptr<Pass>& pass);
  // In a forked child: runs every pass on the calling thread from now on.
  void ForgetWorkersAfterFork();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Pass>> passes_;  // passes with ranges left to take, oldest first
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace parallel
