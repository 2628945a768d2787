// The palette roles the file browser and its dialog draw with.
#pragma once

#include <cstdint>

namespace gui::detail::roles {

inline constexpr uint8_t kWindow = 1;
inline constexpr uint8_t kButton = 3;
inline constexpr uint8_t kMuted = 20;
inline constexpr uint8_t kMessage = 27;

}  // namespace gui::detail::roles
