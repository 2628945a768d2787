// The hull of a large mesh's vertices, made on a thread of its own from a copy of their positions while the mesh
// step places its records and Build validates them: the hand-over then finds it made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model::detail {

class EarlyHull {
 public:
  // Starts the hull of `positions` (the context's vertices in their list's order) for the context `context`, whose
  // vertices those are; none when no thread could be started.
  [[nodiscard]] static std::optional<EarlyHull> Start(uint64_t context, std::vector<cgmath::Point3<double>> positions);

  uint64_t Context() const { return context_; }
  // The vertices the context held when the hull was started; the hull stands for it while it holds as many.
  uint64_t VertexCount() const { return vertex_count_; }
  // The hull once made, waiting for it while `keep_waiting` says so between short waits; none when it failed or
  // the waiting was given up (the thread then finishes on its own and its result is dropped).
  template <typename KeepWaiting>
  [[nodiscard]] std::optional<std::vector<cgmath::Point3<double>>> Take(const KeepWaiting& keep_waiting) const;

 private:
  struct Job {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::vector<cgmath::Point3<double>>> hull;
  };

  EarlyHull(uint64_t context, uint64_t vertex_count, std::shared_ptr<Job> job)
      : context_(context), vertex_count_(vertex_count), job_(std::move(job)) {}
  // True once the job finished, after waiting at most a few milliseconds.
  bool WaitBriefly() const;

  uint64_t context_;
  uint64_t vertex_count_;
  std::shared_ptr<Job> job_;
};

template <typename KeepWaiting>
std::optional<std::vector<cgmath::Point3<double>>> EarlyHull::Take(const KeepWaiting& keep_waiting) const {
  while (!WaitBriefly()) {
    if (!keep_waiting()) return std::nullopt;
  }
  const std::lock_guard lock(job_->mutex);
  return std::exchange(job_->hull, std::nullopt);
}

}  // namespace model::detail
