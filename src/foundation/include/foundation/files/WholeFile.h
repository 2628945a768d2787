// Reading and writing a small file's whole content in one call.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// The file's whole content, byte for byte. A file that is missing or can't be read yields an empty string, so a
// caller that must tell an empty file from a missing one checks for the file itself.
std::string ReadFileToString(const std::filesystem::path& path);

// Replaces the file's content with `bytes` atomically (see files::ReplaceFileAtomically); on failure the old content
// survives and the error says why.
[[nodiscard]] std::expected<void, std::string> WriteStringToFile(const std::filesystem::path& path,
                                                                 std::string_view bytes);
