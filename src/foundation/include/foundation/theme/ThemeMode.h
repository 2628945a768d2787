// The interface theme the user chose: kept by the preferences and applied by the interface.
#pragma once

#include <cstdint>

namespace theme {

// System follows the desktop's light or dark setting, Dark when that cannot be read.
enum class ThemeMode : uint8_t { kDark = 0, kLight = 1, kSystem = 2 };

}  // namespace theme
