// Reading an SKP file from disk into memory, whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace openskp {

// Files larger than this are refused before anything is allocated for them.
inline constexpr uint64_t kMaxSkpFileBytes = uint64_t{4} << 30;

// The file's bytes. Throws std::filesystem::filesystem_error "File not found", std::invalid_argument "Expected a .skp
// file, got: <extension>" (any letter case of ".skp" passes), or std::runtime_error "Cannot open: <path>", "Cannot
// determine file size", "File exceeds the supported size of 4 GiB" or "Cannot read: <path>".
std::vector<uint8_t> read_skp_file(const std::filesystem::path& path);

}  // namespace openskp
