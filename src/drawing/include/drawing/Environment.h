// The background a view is drawn on.
#pragma once

#include <array>
#include <cstdint>

namespace drawing {

// Any other kind draws as kPlain.
enum class EnvironmentKind : int32_t { kStudio = 0, kSky = 1, kPlain = 2 };

struct Environment {
  int32_t kind = static_cast<int32_t>(EnvironmentKind::kStudio);
  std::array<uint8_t, 3> backdrop{};  // red, green, blue
};

}  // namespace drawing
