// Bounded whole-file reads for the plugins' own files and packages.
#include "detail/ReadFile.h"

#include "foundation/files/RegularFile.h"

namespace plugins::detail {

ReadResult ReadRegularFile(const std::filesystem::path& path, uint64_t limit) {
  const auto read = files::ReadRegularFile(path, limit);
  if (read) return {std::string(read->begin(), read->end())};
  if (read.error() != files::FileReadFailure::kSize) return {};
  // The shared reader refuses an empty file with the large ones; here it is empty text.
  std::error_code error;
  if (std::filesystem::file_size(path, error) == 0 && !error) return {std::string()};
  return {std::nullopt, ReadFailure::kTooLarge};
}

bool IsPlainRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

}  // namespace plugins::detail
