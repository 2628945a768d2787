// Creating a folder the user named in the file browser.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace gui::detail {

// The new folder inside `parent`, or the message to show: a name that is not a single folder name, a folder of
// that name that already exists, or the system's reason.
[[nodiscard]] std::expected<std::filesystem::path, std::string> CreateNewFolder(const std::filesystem::path& parent,
                                                                                std::string_view name);

}  // namespace gui::detail
