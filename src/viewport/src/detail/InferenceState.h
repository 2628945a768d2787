// What the inference engine remembers between pointer moves: the user's lock and the direction it acquired.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Point.h"

namespace viewport::detail {

inline constexpr int32_t kLockNone = 0;
inline constexpr int32_t kLockRedAxis = 1;
inline constexpr int32_t kLockGreenAxis = 2;
inline constexpr int32_t kLockBlueAxis = 3;
inline constexpr int32_t kLockFace = 4;
inline constexpr int32_t kLockPerpendicular = 5;

struct AcquiredDirection {
  cgmath::Point3<double> anchor;  // the reference position it was taken at
  cgmath::Vector3<double> direction;
};

// The view's lock operations write the lock fields; only the solver writes the acquired direction.
struct InferenceState {
  int32_t lockKind = kLockNone;
  // An axis or perpendicular lock's anchor; a face lock's plane point.
  std::optional<cgmath::Point3<double>> lockPoint;
  std::optional<cgmath::Vector3<double>> lockNormal;
  // The direction of the locked "Perpendicular to Edge" line, along which the point then moves.
  std::optional<cgmath::Vector3<double>> lockDirection;
  std::optional<AcquiredDirection> acquiredDirection;
};

}  // namespace viewport::detail
