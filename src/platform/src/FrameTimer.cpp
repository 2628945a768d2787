// Frame durations between frame starts.
#include "detail/FrameTimer.h"

#include <algorithm>
#include <numeric>

namespace platform::detail {

// Gives the time since the previous call, normally averaged over recent frames; the first call
// only sets the start and returns duration_ unchanged.
double FrameTimer::Tick(bool rested) {
  const auto now = std::chrono::steady_clock::now();
  if (last_ && rested) {
    // A rest counts in full, uncapped, and stays out of the later averages.
    duration_ = std::chrono::duration<double>(now - *last_).count();
  } else if (last_) {
    const double measured = std::min(std::chrono::duration<double>(now - *last_).count(), kLongest);
    recent_[count_ % kAveraged] = measured;
    ++count_;
    // Until recent_ has filled once, only the slots already written are averaged.
    const size_t filled = std::min(count_, kAveraged);
    duration_ = measured_ ? measured : std::accumulate(recent_.begin(), recent_.begin() + filled, 0.0) / filled;
  }
  last_ = now;
  return duration_;
}

}  // namespace platform::detail
