// Script files as the Script Editor reads and writes them: UTF-8 text of at most 32 MB whose carriage returns are
// dropped on reading; written with line feeds and a final one, replacing the old file only once the new content is
// safely on disk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace gui::detail {

inline constexpr uint64_t kLargestScriptBytes = uint64_t{32} << 20;

enum class ScriptReadError : uint8_t { kUnreadable, kTooLarge, kNotUtf8 };

// The editor's text from a file's bytes: refused when larger than 32 MB or not UTF-8, else without carriage returns.
std::expected<std::string, ScriptReadError> ScriptTextFromBytes(std::string_view bytes);
std::expected<std::string, ScriptReadError> ReadScriptFile(const std::filesystem::path& path);
// "Could not open {name}." and the reason, when there is one to tell.
std::string DescribeScriptReadError(ScriptReadError error, const std::filesystem::path& path);

// The bytes a script's text is saved as: a line feed after the last line unless that line is empty.
std::string ScriptFileBytes(std::string_view text);
// False when the file could not be replaced; it then keeps its old content.
bool WriteScriptFile(const std::filesystem::path& path, std::string_view text);

}  // namespace gui::detail
