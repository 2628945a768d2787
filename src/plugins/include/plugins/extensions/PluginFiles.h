// Writing the plugins' JSON files whole, and setting a damaged one aside.
#pragma once

#include <expected>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace extensions {

enum class JsonLayout {
  kIndented,  // two spaces per level, with a final line feed
  kCompact,   // no space and no line break
};

// Writes `value` in the layout, replacing the file atomically: a crash or a second instance leaves the old or the
// new content, never a torn mix. Missing folders are created. An empty path writes nothing and succeeds, for a host
// that keeps its state in memory. The message begins "Could not write " or "Could not replace " and the path.
[[nodiscard]] std::expected<void, std::string> WriteFileAtomically(const std::filesystem::path& path,
                                                                   const nlohmann::json& value,
                                                                   JsonLayout layout = JsonLayout::kIndented);

// Moves the file to its name with ".damaged" appended, replacing an older one, and returns the sentence that tells
// the user where it went, or why it stays and will be replaced.
[[nodiscard]] std::string SetAsideDamagedFile(const std::filesystem::path& path);

// True when the path is not empty, not absolute, has no drive or other root and no ".." component. "/" and "\"
// both separate, on every system.
[[nodiscard]] bool IsSafeRelativePath(std::string_view path);

}  // namespace extensions
