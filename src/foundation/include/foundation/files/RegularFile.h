// Reading a whole regular file of bounded size, safely against files that are not what they seem.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

namespace files {

enum class FileReadFailure {
  kOpen,  // missing, not accessible, or not a regular file (a folder, a pipe, a device)
  kSize,  // empty, or larger than the limit
  kRead,  // the read failed, or the file's length changed while it was read
};

// The file's bytes. It is opened without blocking, so a pipe never holds the caller up.
std::expected<std::vector<uint8_t>, FileReadFailure> ReadRegularFile(const std::filesystem::path& path,
                                                                     uint64_t max_bytes);

}  // namespace files
