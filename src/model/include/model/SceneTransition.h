// How changing scenes animates: a mode and two durations in seconds.
#pragma once

#include <cstdint>

namespace model {

struct SceneTransition {
  uint32_t mode = 0;             // 0 or 1
  double glide_time = 1.0;       // seconds, 0 to 60
  double second_duration = 1.0;  // seconds, 0 to 60
  friend bool operator==(const SceneTransition&, const SceneTransition&) = default;
};

}  // namespace model
