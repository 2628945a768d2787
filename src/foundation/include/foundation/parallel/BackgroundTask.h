// One job on a thread of its own whose result its owner collects once a frame. The job gets copies of what it needs
// and returns a value (errors included), so a dropped task is harmless: it runs to its end and its result is
// destroyed unread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace parallel {

inline constexpr const char* kBackgroundTaskFailed = "Could not start a background task.";

template <typename T>
class BackgroundTask {
 public:
  // Starts the job at once; empty when no thread could be made (the owner keeps its slot empty and says so).
  template <typename Job>
  [[nodiscard]] static std::optional<BackgroundTask> Start(Job job) {
    auto state = std::make_shared<State>();
    try {
      std::thread([state, job = std::move(job)]() mutable {
        T value = job();
        const std::lock_guard lock(state->mutex);
        state->result = std::move(value);
      }).detach();
    } catch (const std::system_error&) {
      return std::nullopt;
    }
    return BackgroundTask(std::move(state));
  }

  // Never waits on the job: empty while it runs, its result once after it has finished, then empty again.
  [[nodiscard]] std::optional<T> TakeResult() {
    const std::lock_guard lock(state_->mutex);
    return std::exchange(state_->result, std::nullopt);
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> result;
  };

  explicit BackgroundTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace parallel
