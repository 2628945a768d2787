// Reading and writing a small file's whole content in one call.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{1} << 30;

// The whole content of a regular file of at most kMaxWholeFileBytes, byte for byte (files::ReadRegularFileText). A
// file that is missing, can't be read, is no regular file or is larger yields an empty string, so a caller that must
// tell an empty file from a missing one checks for the file itself; one that must bound the size below the cap or
// tell the failures apart reads with files::ReadRegularFileText.
std::string ReadFileToString(const std::filesystem::path& path);

// Replaces the file's content with `bytes` atomically (see files::ReplaceFileAtomically); on failure the old content
// survives and the error says why.
[[nodiscard]] std::expected<void, std::string> WriteStringToFile(const std::filesystem::path& path,
                                                                 std::string_view bytes);
