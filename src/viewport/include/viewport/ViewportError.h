// The error of every viewport operation that can fail.
#pragma once

#include <cstdint>
#include <string>

namespace viewport {

// Codes: 0 no query scene (or no root path for one), 1 scene older than the model, 2 unusable path or failed
// occurrence walk, 3 no projection or no view. Messages are lower case without a final period.
struct ViewportError {
  int32_t code = 0;
  std::string message;
  friend bool operator==(const ViewportError&, const ViewportError&) = default;
};

inline constexpr int32_t kNoBoundModel = 0;
inline constexpr int32_t kStaleQueries = 1;
inline constexpr int32_t kInvalidPath = 2;
inline constexpr int32_t kNoProjection = 3;

}  // namespace viewport
