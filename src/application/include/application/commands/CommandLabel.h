// The plain text of a command's label, as listings and menu paths name the command.
#pragma once

#include <string_view>

namespace application {

// The label without its interface id suffix ("##" or "###" and an id), a leading icon glyph of the private use area
// and the blanks after it. A label shorter than two characters is its own text.
[[nodiscard]] std::string_view PlainLabel(std::string_view label);

}  // namespace application
