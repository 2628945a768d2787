// Key events as the user's keyboard layout means them: the window reports keys by their position on a US
// keyboard, while shortcuts follow the characters printed on the keys.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/WindowEvent.h"

namespace app {

// What a key types in the active layout, unshifted; 0 when nothing or unknown.
using LayoutCharacter = std::function<uint32_t(int32_t key_code)>;

// Key presses and releases of letter and punctuation keys get the key of the character they type; digits, other
// keys and every other event are returned unchanged.
[[nodiscard]] platform::WindowEvent TranslateKeyEvent(platform::WindowEvent event, const LayoutCharacter& layout);

}  // namespace app
