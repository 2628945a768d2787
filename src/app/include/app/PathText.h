// A filesystem path as text for logs, messages, JSON and libraries that take UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// The path's bytes unchanged (no normalisation) when they are UTF-8. Names on disk are bytes and need not be: each
// byte that does not start a well-formed sequence becomes U+FFFD, so the text is for showing only and file
// operations keep using the path itself. Never throws.
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace app
