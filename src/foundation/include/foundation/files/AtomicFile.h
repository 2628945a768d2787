// Replaces a file's whole content so that readers see either the old or the new bytes, never a torn mix.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// Writes `bytes` to a new temporary file beside `path`, flushes it to disk, renames it over `path` and flushes the
// folder. On failure the error is a message naming the path and the cause; the temporary file is removed and an
// existing file at `path` keeps its old content, unless only the final flush of the folder failed (the new content is
// then in place but may not survive a power loss). An existing file's permission bits carry over to the new one.
[[nodiscard]] std::expected<void, std::string> ReplaceFileAtomically(const std::filesystem::path& path,
                                                                     std::string_view bytes);

}  // namespace files
