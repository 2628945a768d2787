// The time limits of the coordinator's run scopes.
#pragma once

#include <cstdint>

namespace extensions::detail {

// Routine polling is held shorter than work the user started.
inline constexpr int64_t kPollLimitMs = 5'000;
inline constexpr int64_t kWorkLimitMs = 60'000;

}  // namespace extensions::detail
