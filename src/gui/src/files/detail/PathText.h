// Paths as the interface shows and reads them. File names need not be valid UTF-8 here, so the text of a path is a
// lossy view for display and typing; the file operations keep the path itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace gui::detail {

// The path's bytes as UTF-8, each byte that starts no well-formed sequence shown as U+FFFD. Never throws.
[[nodiscard]] std::string PathText(const std::filesystem::path& path);
// Typed UTF-8 text as a path: the bytes unchanged.
[[nodiscard]] std::filesystem::path PathFromText(std::string_view text);

// Follows symbolic links; a path that cannot be examined is not a directory.
[[nodiscard]] bool IsExistingDirectory(const std::filesystem::path& path);
[[nodiscard]] bool Exists(const std::filesystem::path& path);

// A folder's text without trailing separators, except for the root itself.
[[nodiscard]] std::filesystem::path NormalizeFolderText(const std::filesystem::path& path);
// Whether two folder texts name the same folder, ignoring trailing and repeated separators.
[[nodiscard]] bool SameFolder(const std::filesystem::path& first, const std::filesystem::path& second);
// Something follows the root in the folder's text, so it has a parent to go to.
[[nodiscard]] bool HasParentFolder(const std::filesystem::path& folder);

}  // namespace gui::detail
