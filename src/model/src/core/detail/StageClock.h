// Optional timing of the stages of a long path (save, open, bulk creation): a benchmark installs a clock on its
// thread and prints what the path marked. Without a clock a mark costs one thread-local read.
#pragma once

#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

namespace model::detail {

class StageClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Installs this clock on the calling thread until it is destroyed.
  StageClock() : previous_(std::exchange(Active(), this)), last_(Clock::now()) {}
  ~StageClock() { Active() = previous_; }
  StageClock(const StageClock&) = delete;
  StageClock& operator=(const StageClock&) = delete;

  // The stages in the order marked, each with the seconds since the previous mark (or the clock's start).
  const std::vector<std::pair<std::string_view, double>>& Stages() const { return stages_; }

  // Ends the stage `name` on the calling thread's clock, if it has one.
  static void Mark(std::string_view name) {
    if (StageClock* clock = Active()) clock->Add(name);
  }

 private:
  static StageClock*& Active() {
    thread_local StageClock* active = nullptr;
    return active;
  }
  void Add(std::string_view name) {
    const Clock::time_point now = Clock::now();
    stages_.emplace_back(name, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }

  StageClock* previous_;
  Clock::time_point last_;
  std::vector<std::pair<std::string_view, double>> stages_;
};

}  // namespace model::detail
