// How messages name a file: its last path component, as UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace interchange {

// The part after the last slash or backslash, with bytes that aren't UTF-8 shown as U+FFFD.
[[nodiscard]] std::string DisplayFileName(const std::filesystem::path& path);

}  // namespace interchange
