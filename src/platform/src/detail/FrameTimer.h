// The duration of the last frame, measured between frame starts, either as measured or averaged over recent frames
// so that a single slow frame does not jolt animations. A frame after a rest reports the whole time since the last
// one, so that clocks advanced by frame durations keep real time.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace platform::detail {

class FrameTimer {
 public:
  explicit FrameTimer(bool measured) : measured_(measured) {}

  // Called at the start of every frame, telling whether the loop rested before it; returns the duration to report.
  double Tick(bool rested = false);

 private:
  static constexpr size_t kAveraged = 16;
  // Longer gaps (a debugger stop, a dragged window) are counted as this.
  static constexpr double kLongest = 0.1;

  bool measured_;
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::array<double, kAveraged> recent_{};
  size_t count_ = 0;
  double duration_ = 1.0 / 60.0;
};

}  // namespace platform::detail
