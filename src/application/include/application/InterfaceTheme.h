// The interface theme the user chose.
#pragma once

#include <cstdint>

namespace application {

// System follows the desktop's light or dark setting, Dark when that cannot be read.
enum class ThemeMode : uint8_t { kDark = 0, kLight = 1, kSystem = 2 };

}  // namespace application
