// The key a keyboard layout's character stands for, so that shortcuts follow the letters printed on the keys.
#pragma once

#include <cstdint>

namespace app {

// `key` is a window key code, `character` what the key types in the active layout (0 when unknown, which keeps
// the key). A letter gives its letter key, punctuation its own key ('+' the equal key), other ASCII no key, and a
// character beyond ASCII keeps a letter key and drops any other.
[[nodiscard]] uint32_t MapLayoutKey(uint32_t key, uint32_t character);

}  // namespace app
