// The plugins' whole-file reads through the foundation's capped reader, failures told apart as the plugins need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace plugins::detail {

enum class ReadFailure { kUnreadable, kTooLarge };

struct ReadResult {
  std::optional<std::string> bytes;
  ReadFailure failure = ReadFailure::kUnreadable;
};

// The file's bytes when it is a regular file (links followed) of at most `limit` bytes, also while it is read.
// A folder or a FIFO is unreadable rather than a wait or a stream error.
ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t limit);

// A regular file, not a link to one; a failure to look counts as not.
bool IsPlainRegularFile(const std::filesystem::path& path);

}  // namespace plugins::detail
