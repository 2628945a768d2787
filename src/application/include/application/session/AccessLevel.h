// How much of the session's availability an operation needs.
#pragma once

#include <cstdint>

namespace application {

enum class AccessLevel : uint32_t {
  kInitialized = 0,
  // Passes even before start-up.
  kNone = 1,
  kDocument = 2,
  kIdle = 3,
  kReady = 4,
  kEdit = 5,
};

}  // namespace application
