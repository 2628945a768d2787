// The monotonic clock the services schedule by, in nanoseconds; tests pass their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace services {

inline int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace services
