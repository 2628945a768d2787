// Reading a whole regular file of bounded size, safely against files that are not what they seem.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace files {

enum class FileReadFailure {
  kOpen,  // missing, not accessible, or not a regular file (a folder, a pipe, a device)
  kSize,  // larger than the limit, or an empty file where bytes are read
  kRead,  // the read failed, or the file's length changed while it was read
};

// The program's whole-file reads go through these two: the caller bounds the size, so no file (a sparse one of
// terabytes included) makes it allocate more than it allows. The file is opened without blocking, so a pipe
// never holds the caller up, and only a regular file (links followed) is read.

// The file's bytes; an empty file fails with kSize, since no binary format read this way is empty.
[[nodiscard]] std::expected<std::vector<uint8_t>, FileReadFailure> ReadRegularFile(const std::filesystem::path& path,
                                                                                   uint64_t max_bytes);

// The file's text, every byte as it is (a UTF-8 signature too); an empty file is empty text.
[[nodiscard]] std::expected<std::string, FileReadFailure> ReadRegularFileText(const std::filesystem::path& path,
                                                                              uint64_t max_bytes);

}  // namespace files
