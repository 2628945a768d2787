// Paths that arrive as text from outside the program: scripts, plugins, automation calls and dialogs.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace files {

// Every file call ends a path at its first NUL character, so a path holding one would name another file than the
// one checked: such a path is refused with a message, never cut.
[[nodiscard]] std::expected<void, std::string> CheckPathText(std::string_view text);

}  // namespace files
