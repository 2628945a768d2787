// A large mesh's hull made on a thread of its own.
#include "builder/detail/EarlyHull.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "core/detail/ConvexHull.h"

namespace model::detail {

// Computes the hull on a detached thread that shares its job with the returned object, so either
// may outlive the other; WaitBriefly polls the job under its mutex, and a thread that cannot start
// gives nullopt.
std::optional<EarlyHull> EarlyHull::Start(uint64_t context, std::vector<cgmath::Point3<double>> positions) {
  auto job = std::make_shared<Job>();
  // Taken before the capture below moves the positions away.
  const uint64_t vertex_count = positions.size();
  try {
    std::thread([job, positions = std::move(positions)] {
      std::optional<std::vector<cgmath::Point3<double>>> hull;
      try {
        hull = ConvexHullPoints(positions);
      } catch (...) {
        // The hand-over then makes it itself.
      }
      const std::lock_guard lock(job->mutex);
      job->hull = std::move(hull);
      job->finished = true;
      job->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return EarlyHull(context, vertex_count, std::move(job));
}

bool EarlyHull::WaitBriefly() const {
  std::unique_lock lock(job_->mutex);
  // True means finished, even if the computation threw and left no hull.
  return job_->done.wait_for(lock, std::chrono::milliseconds(2), [&] { return job_->finished; });
}

}  // namespace model::detail
